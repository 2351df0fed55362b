// Pick-ups: which object a touch belongs to, what it does to the word, the
// lives and the score, the stars of a whole word, and the status-bar lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/objects.h"
#include "game/pickups.h"
#include "game/status_bar.h"
#include "game_fixture.h"

namespace {

// A letter's kind is its offset in the alphabet, counted from 0: C is 2 and T is 19.
constexpr ObjectKind A = 0, C = 2, T = 19, Q = 16;

// Gives the tests a small, known vocabulary: CAT is a whole word, CA is only the beginning of one.
// A test can therefore complete a word with a single T.
class GamePickUp : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Solid 24 x 24 glyphs in one colour let a single pixel tell what was drawn: 225 is a glyph in
    // its plain colours, 231 one drawn six higher, as highlighted.
    for (int g = 0; g < 45; ++g) paint(spriteBanks.GlyphSprites[g], 225, 24, 24);
    setWords3({"CAT"});
    setWords5({"QUACK", "CATCH"});
    playState.lives = 3;
  }
  // All slots in play far from the touches of these tests.
  void parkAll(ObjectKind kind) {
    // Fills the slots past objectCount too, so a test can tell whether code that should stop at
    // the count ran on.
    for (int i = 1; i <= MAX_OBJECTS; ++i) placeObject(i, kind, 0, 0);
  }
};

TEST_F(GamePickUp, FindsTheFirstSlotWhoseDrawnBoxHoldsThePoint) {
  struct Case {
    int16_t px, py;
    int slot;  // 0: none, the last slot in play is sent off instead
    const char* word;
  };
  // Boxes are 24 x 24 and start where the object was drawn. Slot 1 covers 98 to 121 across and 99
  // to 122 down, slot 2 covers 110 to 133 both ways. The touches sit on the corners and one pixel
  // outside: 121,122 is still slot 1, x 122 falls to slot 2, and 97 and 134 miss both.
  const Case cases[] = {
      {98, 99, 1, "C"},   {121, 122, 1, "C"}, {115, 115, 1, "C"},  // slot 2's box holds it too
      {122, 115, 2, "A"}, {133, 133, 2, "A"}, {97, 105, 0, ""},   {134, 120, 0, ""}, {300, 190, 0, ""},
  };
  for (const Case& c : cases) {
    playState.word.clear();
    playState.burst = 0;
    playState.checkResult = CHECK_PREFIX;
    playState.objectCount = 3;
    // With the page blank, the 231 looked for below can only come from this pick-up.
    std::fill(back_.begin(), back_.end(), 0);
    // Slot 1 stands at 100,100 after moving 2,1: it was drawn at 98,99.
    placeObject(1, C, 100, 100, 2, 1);
    placeObject(2, A, 110, 110, 0, 0);
    placeObject(3, T, 0, 0, 0, 0);
    pickUp(c.px, c.py);
    const FlyingObjects& o = playState.objects;
    EXPECT_EQ(playState.word.view(), c.word) << "touch at " << c.px << "," << c.py;
    EXPECT_EQ(playState.burst, 3) << "the burst starts whatever the scan finds";
    // A miss still costs an object its place: the last slot in play, 3 here, goes back to the edge
    // although the touch was nowhere near it.
    const int sent = c.slot == 0 ? 3 : c.slot;
    EXPECT_TRUE(atEntryEdge(o.x[sent], o.y[sent])) << "slot " << sent << " is respawned";
    // KIND_PICKED may not outlive the call; the respawn has to give the slot a new kind.
    EXPECT_NE(o.kind[sent], KIND_PICKED);
    for (int i = 1; i <= 3; ++i) {
      if (i != sent) {
        EXPECT_FALSE(atEntryEdge(o.x[i], o.y[i])) << "slot " << i << " stays";
      }
    }
    if (c.slot == 1) {
      EXPECT_EQ(back(98, 99), 231) << "the picked object shows highlighted where it was drawn";
    }
    if (c.slot == 0) {
      EXPECT_EQ(playState.checkResult, CHECK_PREFIX) << "no pick-up, no check";
    }
  }
}

TEST_F(GamePickUp, AWholeWordTurnsTheFirstHalfOfTheSlotsIntoStars) {
  struct Case {
    int16_t objectCount;
    int picked;
    int stars;
  };
  // Half is rounded down, so 11 objects give 5 stars. In that case the picked slot 3 lies within
  // the half and must end up both at the entry edge and a star, so the respawn may not undo the
  // star.
  for (const Case c : {Case{10, 7, 5}, Case{11, 3, 5}, Case{40, 30, 20}}) {
    parkAll(Q);
    playState.objectCount = c.objectCount;
    playState.word.assign("CA");
    playState.burst = 0;
    placeObject(c.picked, T, 200, 100);
    pickUp(205, 105);
    ASSERT_EQ(playState.checkResult, CHECK_WORD);
    const FlyingObjects& o = playState.objects;
    for (int i = 1; i <= c.stars; ++i) EXPECT_EQ(o.kind[i], KIND_STAR) << "slot " << i;
    // Runs to MAX_OBJECTS rather than the count, which shows that slots out of play are left alone
    // as well.
    for (int i = c.stars + 1; i <= MAX_OBJECTS; ++i) {
      // The picked slot was respawned with a new kind, so Q cannot be expected of it.
      if (i == c.picked) continue;
      EXPECT_EQ(o.kind[i], Q) << "slot " << i;
    }
    if (c.picked > c.stars) {
      EXPECT_NE(o.kind[c.picked], KIND_STAR);
    }
    EXPECT_TRUE(atEntryEdge(o.x[c.picked], o.y[c.picked]));
    EXPECT_EQ(o.x[1], 0) << "stars keep their place";
  }
}

TEST_F(GamePickUp, EffectsOnWordLivesAndScore) {
  struct Case {
    const char* name;
    ObjectKind kind;
    const char* wordBefore;
    int32_t scoreBefore;
    int16_t livesBefore;
    const char* word;  // nullptr: any one letter
    int32_t score;
    int16_t lives;
  };
  // The eraser and the random letter each pay 10 points (5 to 15, 0 to 10). A letter pays nothing
  // by itself; the star cashes in the word, 11 for CAT. Kind 30 changes none of the three values.
  const Case cases[] = {
      {"letter", T, "CA", 7, 3, "CAT", 7, 3},
      {"eraser", KIND_ERASER, "CA", 5, 3, "", 15, 3},
      {"randomLetter", KIND_RANDOM_LETTER, "", 0, 3, nullptr, 10, 3},
      {"extraLife", KIND_EXTRA_LIFE, "", 20, 3, "", 20, 4},
      {"extraLivesPastNine", KIND_EXTRA_LIFE, "", 0, 9, "", 0, 10},
      {"starAcceptsTheWord", KIND_STAR, "CAT", 0, 3, "", 11, 3},
      {"starWithAnEmptyWord", KIND_STAR, "", 42, 3, "", 42, 3},
      {"unknownKind", 30, "CA", 5, 3, "CA", 5, 3},
  };
  for (const Case& c : cases) {
    parkAll(Q);
    playState.objectCount = 10;
    playState.burst = 0;
    // The stored result is a mere prefix even for the star that meets CAT, so accepting there does
    // not depend on a CHECK_WORD left by an earlier pick-up.
    playState.checkResult = CHECK_PREFIX;
    playState.word.assign(c.wordBefore);
    playState.score = c.scoreBefore;
    playState.lives = c.livesBefore;
    placeObject(4, c.kind, 200, 100);
    pickUp(201, 101);
    if (c.word != nullptr) {
      EXPECT_EQ(playState.word.view(), c.word) << c.name;
    } else {
      // Stops the test here on an empty word, since the next line reads the first character.
      ASSERT_EQ(playState.word.length, 1) << c.name;
      EXPECT_TRUE(playState.word.chars[0] >= 'A' && playState.word.chars[0] <= 'Z') << c.name;
    }
    EXPECT_EQ(playState.score, c.score) << c.name;
    EXPECT_EQ(playState.lives, c.lives) << c.name;
  }
}

TEST_F(GamePickUp, TheEraserLeavesTheCheckAsItWas) {
  parkAll(Q);
  playState.word.assign("CA");
  placeObject(4, KIND_ERASER, 200, 100);
  pickUp(201, 101);
  // The word is empty by now, and checkWord keeps the stored result for an empty word.
  EXPECT_EQ(playState.checkResult, CHECK_PREFIX);
}

TEST_F(GamePickUp, AnExtraLifeRechecksAWholeWordAndRepeatsTheStars) {
  parkAll(Q);
  playState.word.assign("CAT");
  // Slot 8 lies beyond the five slots read below, so its own respawn cannot blur the result.
  placeObject(8, KIND_EXTRA_LIFE, 200, 100);
  pickUp(201, 101);
  EXPECT_EQ(playState.checkResult, CHECK_WORD);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(playState.objects.kind[i], KIND_STAR);
}

TEST_F(GamePickUp, AcceptingSetsTheObjectCountFromTheScore) {
  struct Case {
    int32_t score;
    const char* word;
    int32_t wantScore;
    int16_t wantCount;
  };
  // The count is a tenth of the new score, held between 10 and 40: 11 gives 1 and is raised to 10,
  // 311 gives 31, 411 gives 41 and is cut to 40. The last case passes 65535; a total cut to 16
  // bits would be 19 and lead to 10. J is in no list and still scores, so acceptWord does not
  // check the word itself.
  const Case cases[] = {
      {0, "CAT", 11, 10}, {95, "J", 105, 10}, {300, "CAT", 311, 31}, {400, "CAT", 411, 40}, {65530, "QUACK", 65555, 40},
  };
  for (const Case& c : cases) {
    parkAll(Q);
    // 25 is none of the wanted counts, so a count left unchanged would show.
    playState.objectCount = 25;
    playState.score = c.score;
    playState.word.assign(c.word);
    acceptWord();
    EXPECT_EQ(playState.score, c.wantScore) << c.word << " from " << c.score;
    EXPECT_EQ(playState.objectCount, c.wantCount) << c.word << " from " << c.score;
    EXPECT_TRUE(playState.word.empty());
    // Goes by the new count, not the old 25: when it grows to 31, slots 26 to 31 must have been
    // sent to the edge too.
    for (int i = 1; i <= c.wantCount; ++i)
      ASSERT_TRUE(atEntryEdge(playState.objects.x[i], playState.objects.y[i])) << "every object restarts";
  }
}

TEST_F(GamePickUp, ScoreTextStartsFurtherLeftAsTheScoreGrows) {
  struct Case {
    int32_t score;
    int16_t left;
  };
  // Each further digit moves the start 24 to the left, from 276 to 252, 228 and 204. It stops
  // there, so a fifth digit grows to the right instead.
  for (const Case c : {Case{0, 276}, Case{9, 276}, Case{10, 252}, Case{99, 252}, Case{100, 228}, Case{999, 228},
                       Case{1000, 204}, Case{99999, 204}}) {
    // 250 is neither a row colour (at most 199) nor a glyph colour, so it marks what showScore
    // left untouched.
    std::fill(back_.begin(), back_.end(), 250);
    playState.score = c.score;
    showScore();
    int first = -1;
    for (int x = 200; x <= 299 && first < 0; ++x)
      if (back(x, 180) == 225) first = x;
    EXPECT_EQ(first, c.left) << "score " << c.score;
    EXPECT_EQ(back(200, 190), 190) << "the score area is cleared to its row colours";
    EXPECT_EQ(back(203, 176), 176);
    EXPECT_EQ(back(199, 190), 250) << "left of the score area";
    // Digits stand 20 apart, so the fifth starts at 204 + 80 = 284 and reaches column 307, over
    // the edge checked here. Four digits end at 287.
    if (c.score < 10000) {
      EXPECT_EQ(back(300, 190), 250) << "right of the score area";
    }
    EXPECT_EQ(back(200, 199), 250) << "below the status rows";
  }
}

TEST_F(GamePickUp, ShowWordClearsItsAreaAndDrawsInColourSetOne) {
  std::fill(back_.begin(), back_.end(), 250);
  playState.word.assign("CAT");
  showWord();
  EXPECT_EQ(back(80, 176), 231);
  EXPECT_EQ(back(150, 199), 250) << "the area ends at row 198";
  // Three letters from x 80 at a pitch of 20 end at column 143, so x 150 is clear of them.
  EXPECT_EQ(back(150, 190), 190) << "behind the word the area shows its row colours";
  EXPECT_EQ(back(199, 198), 198);
  EXPECT_EQ(back(79, 190), 250);
  EXPECT_EQ(back(200, 190), 250);
}

class GameBurst : public GameFixture {};

TEST_F(GameBurst, RingsAroundTheTouchInTheirColoursAndTheCounterRuns) {
  struct Case {
    SpeedMode speed;
    int16_t burst, next;
  };
  // The counter gains 1 at normal speed and 2 at turbo. A step past 19 sets it to 0, so turbo goes
  // from 17 to 19 but from 19 to 0 instead of 21.
  for (const Case c : {Case{SPEED_NORMAL, 3, 4}, Case{SPEED_FAST, 19, 0}, Case{SPEED_TURBO, 3, 5},
                       Case{SPEED_TURBO, 17, 19}, Case{SPEED_TURBO, 19, 0}}) {
    std::memset(VIDEO_PAGE, 0, PAGE_BYTES);
    playState.speedMode = c.speed;
    playState.burst = c.burst;
    playState.hitX = 150;
    playState.hitY = 100;
    drawBurst();
    EXPECT_EQ(playState.burst, c.next);
    int points = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint8_t colour = video(x, y);
        if (colour == 0) continue;
        ++points;
        ASSERT_TRUE(colour >= 242 && colour <= 246) << int(colour);
        // Solves colour = burst + 242 - r for r. At burst 3 colour 242 is ring 3 and 245 is ring
        // 0; 246 gives -1, which is why the bound below takes the absolute value.
        const int r = c.burst + 242 - colour;  // the ring that wrote the point
        // Only the outer bound is tested, as points on whole pixels can lie a little inside their
        // circle. The 1e-9 absorbs floating-point rounding.
        ASSERT_LE(std::hypot(x - 150, y - 100), std::abs(r) + 1e-9) << "ring " << r << " at " << x << "," << y;
      }
    EXPECT_GT(points, 5);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(back_[x], 0) << "the rings go onto the screen only";
  }
}

TEST_F(GameBurst, PointsOffTheScreenAreSkipped) {
  std::memset(VIDEO_PAGE, 0, PAGE_BYTES);
  playState.burst = 19;
  // In the bottom left corner only a quarter of each ring is on the screen. With radii up to 19
  // that quarter fits in rows 180 to 199 and columns 0 to 19, the square counted below.
  playState.hitX = 0;
  playState.hitY = 199;
  drawBurst();
  int points = 0;
  for (int y = 180; y < 200; ++y)
    for (int x = 0; x < 20; ++x) points += video(x, y) != 0;
  EXPECT_GT(points, 0);
  // A point at x -1 written without a check would land in column 319 of the row above.
  for (int x = 300; x < 320; ++x)
    for (int y = 0; y < 200; ++y) ASSERT_EQ(video(x, y), 0) << "no ring point wraps to the far side";
}

}  // namespace
