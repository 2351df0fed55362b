// Lives: the bad word, game over with its question, a new game, and the
// status bar.
#include <gtest/gtest.h>

#include <cstring>

#include "base/keyboard.h"
#include "game/lives.h"
#include "game/status_bar.h"
#include "game_fixture.h"
#include "gfx/palette.h"
#include "host/pc/machine.h"
#include "shell/game_flow.h"

namespace {

// Gives digits, hero icon and row colours recognisable pixels, so a test can tell from one screen
// position which picture was drawn there. Keys are queued before the call under test, because game
// over reads its answer from the keyboard while the call runs.
class GameLives : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::memcpy(savedRows_, rowColours.RowColourTable, sizeof savedRows_);
    // Row 60 gets 110 and row 150 gets 0: each row has a colour of its own, different from its row
    // number and below the hero's 220..224, so a crumbled pixel cannot pass for an untouched one.
    for (int y = 0; y < 200; ++y) rowColours.RowColourTable[y] = static_cast<uint8_t>((y + 50) % 200);
    // Digit n carries a marker at column n of row 0, and two pixels at the
    // bottom right: row 23 lands on screen row 199, row 24 would fall below.
    for (int n = 0; n <= 9; ++n) {
      // Glyphs 26..35 are the digits. With the digit's corner at 40,176, a 3 lights 43,176.
      uint8_t* digit = spriteBanks.GlyphSprites[26 + n];
      digit[n] = 226;
      digit[29 + 30 * 23] = 227;
      digit[29 + 30 * 24] = 228;
    }
    paint(spriteBanks.HeroRightSprites[7], 221);
    // A key left over from an earlier test would otherwise answer the question in this one.
    flushKeys();
  }
  void TearDown() override {
    flushKeys();
    std::memcpy(rowColours.RowColourTable, savedRows_, sizeof savedRows_);
    GameFixture::TearDown();
  }
  static void type(const char* keys) {
    for (const char* k = keys; *k; ++k) host::pushKey(static_cast<uint8_t>(*k), 0);
  }
  uint8_t savedRows_[200];
};

TEST_F(GameLives, ABadWordCostsALifeAndRestartsTheObjects) {
  struct Case {
    int16_t lives;
    int32_t score;
    int16_t wantLives, wantCount;
  };
  // The wanted counts fit a tenth of the score held within 10..40: 250 gives 25, 30 gives 3 and is
  // raised to 10, 1000 gives 100 and is cut to 40.
  for (const Case c : {Case{3, 250, 2, 25}, Case{3, 30, 2, 10}, Case{1, 1000, 0, 40}, Case{12, 0, 11, 10}}) {
    playState.lives = c.lives;
    playState.score = c.score;
    playState.word.assign("XQ");
    playState.burst = 7;
    playState.heroX = 100;
    playState.heroY = 60;
    playState.heroDirection = DIR_UP;
    playState.objectCount = 17;
    badWord();
    EXPECT_EQ(playState.lives, c.wantLives) << "from " << c.lives;
    EXPECT_EQ(playState.objectCount, c.wantCount) << "score " << c.score;
    EXPECT_EQ(playState.score, c.score);
    EXPECT_TRUE(playState.word.empty());
    EXPECT_EQ(playState.burst, 0);
    EXPECT_EQ(playState.heroX, 100) << "the hero stays where it was";
    EXPECT_EQ(playState.heroY, 60);
    EXPECT_EQ(playState.heroDirection, DIR_UP);
    for (int i = 1; i <= c.wantCount; ++i) ASSERT_TRUE(atEntryEdge(playState.objects.x[i], playState.objects.y[i]));
    const int shown = c.wantLives > 9 ? 9 : c.wantLives;
    EXPECT_EQ(back(40 + shown, 176), 226) << "the lives digit shows " << shown;
  }
}

TEST_F(GameLives, TheHeroCrumblesIntoTheRowColoursUnderTheMessage) {
  playState.lives = 2;
  playState.heroX = 100;
  playState.heroY = 60;
  // The hero's five colours 220..224 in stripes; 219 and 225 are not its own.
  for (int y = 60; y < 90; ++y)
    for (int x = 100; x < 130; ++x) VIDEO_PAGE[y * 320 + x] = static_cast<uint8_t>(220 + x % 5);
  VIDEO_PAGE[70 * 320 + 110] = 225;
  VIDEO_PAGE[71 * 320 + 110] = 219;
  badWord();
  // Counts the pixels still in their old stripe colour. A colour starts with six columns of 30
  // rows, 180 pixels; 220 has 178 here, as the two foreign pixels in column 110 are skipped.
  int left[5] = {};
  for (int y = 60; y < 90; ++y)
    for (int x = 100; x < 130; ++x) {
      const uint8_t c = video(x, y);
      if (x == 110 && (y == 70 || y == 71)) continue;
      if (c == 220 + x % 5)
        ++left[x % 5];
      else
        ASSERT_EQ(c, rowColours.RowColourTable[y]) << x << "," << y;
    }
  for (int k = 0; k < 5; ++k)
    EXPECT_LT(left[k], 15) << "200 passes of 25 points leave few pixels of colour " << 220 + k;
  EXPECT_EQ(video(110, 70), 225);
  EXPECT_EQ(video(110, 71), 219);
  EXPECT_EQ(video(131, 70), 0) << "outside the hero's box nothing changes";

  int bright = 0, edge = 0;
  for (int y = 180; y <= 193; ++y)
    for (int x = 80; x < 200; ++x) {
      bright += video(x, y) == 239;
      edge += video(x, y) == 237;
    }
  EXPECT_GT(bright, 50) << "the message in 239";
  EXPECT_GT(edge, 10) << "with its dark edge in 237";
  for (int x = 0; x < 320; ++x) EXPECT_NE(video(x, 194), 239) << "the pen row is 193";
}

TEST_F(GameLives, GameOverAsksAgainUntilYOrN) {
  struct Case {
    const char* keys;
    bool again;
    KeyCode last;
  };
  // Other keys are passed over and the question goes on. A no leaves 27 in lastKey in either case
  // of the letter, while a yes leaves the letter as typed.
  for (const Case c : {Case{"n", false, 27}, Case{"xN", false, 27}, Case{"y", true, 'y'}, Case{"q1Y", true, 'Y'}}) {
    std::memset(VIDEO_PAGE, 0, PAGE_BYTES);
    VIDEO_PAGE[10 * 320 + 10] = 77;
    playState.lives = -1;
    playState.score = 0;  // no high-score entry
    playState.speedMode = SPEED_FAST;
    playState.soundEffects = 0;
    type(c.keys);
    // Seven blinks each after a retrace: four with twenty 20 ms tones, three
    // with a 200 ms pause; then half a second before the question. The keys
    // wait already, so the answer takes no time.
    host::Nanos end = host::machine().now();
    // Each blink starts at the first retrace after the previous one ended, so the sum must be
    // built step by step. Odd blinks last 20 x 20 = 400 ms and even ones 200 ms, 2200 ms together
    // plus the waits for the retraces.
    for (int b = 1; b <= 7; ++b) end = host::retraceStart(host::nextRetraceAfter(end)) + (b % 2 ? 400 : 200) * 1000000;
    end += 500000000;
    gameOver();
    EXPECT_EQ(host::machine().now(), end) << "the banner's blinks and the half-second pause";
    EXPECT_EQ(keyboard.lastKey, c.last) << c.keys;
    EXPECT_EQ(playState.lives, c.again ? 3 : -1) << c.keys;
    EXPECT_EQ(playState.speedMode, SPEED_FAST) << "the player's speed survives a new game";
    EXPECT_EQ(playState.soundEffects, 0);
    // The banner went over the picture on the screen, the prompt onto it.
    EXPECT_EQ(video(10, 10), 77);
    EXPECT_EQ(video(45, 50), 79) << "banner row 50 in colour 79";
    // A frame pixel is 149 minus the colour its row has inside the box: 79 gives 70 for the
    // banner, 100 gives 49 for the prompt.
    EXPECT_EQ(video(40, 50), 149 - 79) << "the banner's frame";
    EXPECT_EQ(video(62, 126), 126) << "the prompt's rows in their own colours";
    EXPECT_EQ(video(259, 100), 149 - 100) << "the prompt's frame";
  }
}

// Play goes on at 0 lives; the fourth bad word brings -1. The answer is queued before
// punishBadWord, which asks the game-over question itself.
TEST_F(GameLives, FourBadWordsEndTheGame) {
  playState.lives = 3;
  playState.heroX = 100;
  playState.heroY = 60;
  for (int k = 1; k <= 3; ++k) badWord();
  EXPECT_EQ(playState.lives, 0);
  type("n");
  punishBadWord();
  EXPECT_EQ(playState.lives, -1);
  EXPECT_EQ(keyboard.lastKey, 27);
}

TEST_F(GameLives, NewGameSetsTheStartValuesAndKeepsThePlayersOptions) {
  playState.lives = -1;
  playState.score = 1234;
  playState.word.assign("CAT");
  playState.eyes.assign("dicht");
  playState.eyesTimer = 40;
  playState.burst = 9;
  playState.heroFrame = 17;
  playState.heroDirection = DIR_UP;
  playState.objectCount = 33;
  playState.speedMode = SPEED_TURBO;
  playState.soundEffects = 0;
  playState.hitX = 123;
  playState.hitY = 45;
  placeObject(11, 5, 66, 77, 1, 2);
  // The hero's row is the draw after the sky bars' eight rows: 17 + 0..129.
  hostRandomSeed(4242);
  // Replays the draws newGame makes: eight are thrown away and the ninth gives the row. The seed
  // is then set again so newGame meets the same numbers; a draw added ahead of the hero's row
  // breaks the match.
  for (int i = 0; i < 8; ++i) hostRandom(150);
  const int16_t heroRow = static_cast<int16_t>(17 + hostRandom(130));
  hostRandomSeed(4242);
  newGame();
  const PlayState& s = playState;
  EXPECT_EQ(s.lives, 3);
  EXPECT_EQ(s.score, 0);
  EXPECT_TRUE(s.word.empty());
  EXPECT_EQ(s.eyes.view(), "open");
  EXPECT_EQ(s.eyesTimer, 0);
  EXPECT_EQ(s.burst, 0);
  EXPECT_EQ(s.heroX, -10);
  EXPECT_EQ(s.heroY, heroRow);
  EXPECT_EQ(s.heroFrame, 0);
  EXPECT_EQ(s.heroDirection, DIR_RIGHT);
  EXPECT_EQ(s.objectCount, 10);
  EXPECT_EQ(s.speedMode, SPEED_TURBO);
  EXPECT_EQ(s.soundEffects, 0);
  EXPECT_EQ(s.hitX, 123);
  EXPECT_EQ(s.hitY, 45);
  EXPECT_EQ(s.objects.x[11], 66) << "slots above the count keep their place";
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(atEntryEdge(s.objects.x[i], s.objects.y[i]));
  EXPECT_EQ(back(40 + 3, 176), 226) << "the status bar shows three lives";
  EXPECT_EQ(back(276, 175), 226) << "and the score 0";
  EXPECT_EQ(back(100, 100), 100) << "the playfield is wiped to the ramp";
}

TEST_F(GameLives, StatusBarPositions) {
  // 250 is neither a row colour nor a marker, so it shows which pixels were left undrawn.
  std::fill(back_.begin(), back_.end(), 250);
  playState.lives = 12;
  playState.score = 0;
  drawStatusBar();
  for (int y = 0; y < 200; y += 37) EXPECT_EQ(back(5, y), y) << "every row in its own colour";
  // The icon starts at 15,177 and is 30 wide, up to column 44, but the lives strip starts at
  // column 40 and is drawn over it, which leaves 39 as the last icon column.
  EXPECT_EQ(back(15, 177), 221) << "hero icon, top left";
  EXPECT_EQ(back(39, 196), 221) << "hero icon, bottom right outside the lives strip";
  EXPECT_EQ(back(39, 197), 197) << "only the top 20 rows of the icon";
  EXPECT_EQ(back(14, 180), 180);
  EXPECT_EQ(back(44, 190), 190) << "the lives strip covers the icon's right columns";
  EXPECT_EQ(back(49, 176), 226) << "twelve lives show as 9";
  EXPECT_EQ(back(69, 199), 227) << "the digit reaches the last row";
  EXPECT_EQ(back(276, 175), 226) << "the score";
}

TEST_F(GameLives, ShowLivesDigits) {
  // Counts are held to 0..9: 300 shows 9 and -1 shows 0. The ten marker columns show both that
  // digit and that no other digit's marker remains.
  for (int16_t lives : {0, 5, 9, 10, 300, -1}) {
    std::fill(back_.begin(), back_.end(), 250);
    showLives(lives);
    const int digit = lives < 0 ? 0 : lives > 9 ? 9 : lives;
    for (int n = 0; n <= 9; ++n)
      EXPECT_EQ(back(40 + n, 176), n == digit ? 226 : 176) << "lives " << lives << ", column " << n;
    EXPECT_EQ(back(63, 198), 198) << "the strip is cleared";
    EXPECT_EQ(back(64, 198), 250);
    EXPECT_EQ(back(39, 198), 250);
  }
}

}  // namespace
