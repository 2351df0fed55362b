// The flying objects: their travel, steering, drawing and the random kinds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/objects.h"
#include "game_fixture.h"

namespace {

// Tests the random rules by replay: a test seeds the generator, makes the expected draws itself,
// seeds again and runs the code. The order and range of draws are therefore part of what is
// checked, and one more draw in the rules shifts the results that follow. Slots count from 1.
class GameObjects : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    playState.heroDirection = 4;  // the hero draws nothing: only the objects act
  }
};

TEST_F(GameObjects, MoveAndWrapAtTheEndsOfTheTravelRange) {
  struct Case {
    int16_t x, y, dx, dy, wantX, wantY;
  };
  // Both ends belong to the range, x -100..400 and y -100..300. Passing one puts the object on the
  // other end without carrying the excess: 399 + 2 = 401 becomes -100. The last case wraps both
  // axes in one step.
  const Case cases[] = {
      {100, 100, 3, -2, 103, 98}, {-99, 50, -2, 0, 400, 50}, {-100, 50, 0, 0, -100, 50}, {400, 50, 0, 0, 400, 50},
      {399, 50, 2, 0, -100, 50},  {50, -98, 0, -3, 50, 300}, {50, 299, 0, 3, 50, -100},  {-100, 300, -1, 1, 400, -100},
  };
  for (const Case& c : cases) {
    playState.objectCount = 1;
    placeObject(1, 0, c.x, c.y, c.dx, c.dy);
    stepObjects();
    EXPECT_EQ(playState.objects.x[1], c.wantX) << c.x << "," << c.y << " moving " << c.dx << "," << c.dy;
    EXPECT_EQ(playState.objects.y[1], c.wantY) << c.x << "," << c.y << " moving " << c.dx << "," << c.dy;
    EXPECT_EQ(playState.objects.dx[1], c.dx);
    EXPECT_EQ(playState.objects.dy[1], c.dy);
  }
}

TEST_F(GameObjects, CloseObjectsSteerTheLaterOneByTheDrawnRule) {
  // Slot 2 ends 3 pixels from slot 1 in both axes: one draw below 8 decides.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // The value fresh, -3..3, matters only for rules 6 and 7, and is drawn second because the
    // steering draws it after the rule.
    hostRandomSeed(seed);
    const int rule = hostRandom(8);
    const int fresh = hostRandom(7) - 3;
    hostRandomSeed(seed);
    playState.objectCount = 2;
    placeObject(1, 0, 100, 100, 1, 1);
    placeObject(2, 1, 103, 102, 1, 2);  // moves to 104,104
    stepObjects();
    const FlyingObjects& o = playState.objects;
    EXPECT_EQ(o.dx[1], 1) << "the earlier object keeps its course";
    EXPECT_EQ(o.dy[1], 1);
    int wantDx = 1, wantDy = 2;
    // Rules 0..2 turn dx round, 3..5 turn dy round, 6 replaces dx and 7 replaces dy.
    if (rule <= 2)
      wantDx = -1;
    else if (rule <= 5)
      wantDy = -2;
    else if (rule == 6)
      wantDx = fresh;
    else
      wantDy = fresh;
    EXPECT_EQ(o.dx[2], wantDx) << "rule " << rule;
    EXPECT_EQ(o.dy[2], wantDy) << "rule " << rule;
  }
}

TEST_F(GameObjects, ObjectsFourApartDoNotSteer) {
  playState.objectCount = 3;
  // Zero speeds hold the distances. Slot 2 is 4 away from slot 1 in x and 0 in y, slot 3 the
  // reverse, so closeness needs less than 4 on both axes.
  placeObject(1, 0, 100, 100, 0, 0);
  placeObject(2, 0, 104, 100, 0, 0);
  placeObject(3, 0, 100, 96, 0, 0);
  hostRandomSeed(7);
  // The first number after seed 7; a single draw inside stepObjects would move the sequence on,
  // and the comparison at the end would show it.
  const uint16_t next = hostRandom(60000);
  hostRandomSeed(7);
  stepObjects();
  EXPECT_EQ(hostRandom(60000), next) << "no random number is drawn for objects that are not close";
}

TEST_F(GameObjects, DrawObjectClipsTheGlyphBoxToThePlayfield) {
  paint(spriteBanks.GlyphSprites[3], 227);  // all 30 x 30; only the top-left 24 x 24 is drawn
  struct Case {
    int16_t x, y;
    int left, right, top, bottom;  // the drawn box, left > right when nothing
  };
  // The playfield is columns 20..299 and rows 15..174. A glyph at x 10 covers 10..33 and keeps
  // 20..33, 14 columns by 24 rows, 336 pixels.
  const Case cases[] = {
      {100, 100, 100, 123, 100, 123}, {10, 100, 20, 33, 100, 123},    {290, 100, 290, 299, 100, 123},
      {100, 5, 100, 123, 15, 28},     {100, 160, 100, 123, 160, 174}, {-30, 100, 1, 0, 1, 0},
      {300, 100, 1, 0, 1, 0},         {100, 175, 1, 0, 1, 0},         {-100, -100, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::fill(back_.begin(), back_.end(), 0);
    drawObject(c.x, c.y, 3, ObjectStyle::normal);
    int count = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (back(x, y) == 0) continue;
        ++count;
        ASSERT_TRUE(x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
            << "pixel " << x << "," << y << " for a glyph at " << c.x << "," << c.y;
      }
    // No pixel lay outside the box, so an equal count proves the box is filled without gaps.
    const int want = c.left > c.right ? 0 : (c.right - c.left + 1) * (c.bottom - c.top + 1);
    EXPECT_EQ(count, want) << "glyph at " << c.x << "," << c.y;
  }
}

TEST_F(GameObjects, DrawObjectHighlightsAndDrawsNothingForUnknownKinds) {
  paint(spriteBanks.GlyphSprites[7], 225, 24, 24);
  spriteBanks.GlyphSprites[7][0] = 0;  // transparent
  drawObject(50, 50, 7, ObjectStyle::highlight);
  EXPECT_EQ(back(51, 50), 231);
  EXPECT_EQ(back(50, 50), 0);
  std::fill(back_.begin(), back_.end(), 0);
  // The bank has 45 glyphs, 0..44, so 45 is the first kind without a picture.
  for (ObjectKind kind : {ObjectKind{45}, KIND_PICKED, ObjectKind{255}}) drawObject(50, 50, kind, ObjectStyle::normal);
  for (uint8_t b : back_) ASSERT_EQ(b, 0);
}

TEST_F(GameObjects, StepDrawsWhereTheObjectStoodBeforeItsMove) {
  paint(spriteBanks.GlyphSprites[0], 226, 24, 24);
  playState.objectCount = 1;
  placeObject(1, 0, 60, 70, 3, -2);
  stepObjects();
  // Drawn after the move, the left edge would be at 63 and this pixel empty.
  EXPECT_EQ(back(60, 70), 226);
  EXPECT_EQ(back(59, 70), 0);
  EXPECT_EQ(back(83, 93), 226);
  EXPECT_EQ(back(84, 93), 0);
}

TEST_F(GameObjects, SpawnSpellsFiveLetterWordsAndLaunchesOnlyTheSlotsInPlay) {
  setWords5({"QUACK", "BLITZ"});
  // 7,8 is no entry place, so a launched slot can be told from one left alone.
  for (int i = 11; i <= 50; ++i) placeObject(i, 0, 7, 8, 1, -1);
  playState.objectCount = 10;
  spawnObjects();
  const FlyingObjects& o = playState.objects;
  int signs = 0;
  for (int w = 0; w < 10; ++w) {
    // Each run of five slots is one of the two words (save "?" signs in play).
    bool quack = true, blitz = true;
    for (int k = 1; k <= 5; ++k) {
      // Word w fills slots 5w+1..5w+5: word 1 has slots 6..10, the last ones in play.
      const int slot = 5 * w + k;
      const uint8_t kind = o.kind[slot];
      if (kind == KIND_RANDOM_LETTER && slot <= 10) {
        ++signs;
        continue;
      }
      // A kind below 26 is a letter counted from A, so Q is 16. Both flags falling to false means
      // a mixed or foreign word.
      quack = quack && kind == static_cast<uint8_t>("QUACK"[k - 1] - 'A');
      blitz = blitz && kind == static_cast<uint8_t>("BLITZ"[k - 1] - 'A');
    }
    EXPECT_TRUE(quack || blitz) << "word " << w;
  }
  EXPECT_EQ(signs, 1) << "one slot in play in twenty turns random; the fixture's seed gives one";
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(atEntryEdge(o.x[i], o.y[i])) << "slot " << i << " at " << o.x[i] << "," << o.y[i];
    EXPECT_LE(std::abs(o.dx[i]), 3);
    EXPECT_LE(std::abs(o.dy[i]), 3);
  }
  for (int i = 11; i <= 50; ++i) {
    ASSERT_EQ(o.x[i], 7) << "slot " << i << " is not in play and keeps its place";
    ASSERT_EQ(o.dx[i], 1);
  }
}

TEST_F(GameObjects, AddRandomObjectReusesTheSlotAndStopsAtFifty) {
  uint32_t seed = 1;
  // Finds a seed whose first draw is the lucky 0, so that the chance comes true at will.
  for (;; ++seed) {
    hostRandomSeed(seed);
    if (hostRandom(100) == 0) break;
  }
  hostRandomSeed(seed);
  hostRandom(100);
  const ObjectKind wanted = randomKind();

  playState.objectCount = 20;
  // Slot 21 is the next to be filled; its place and speed must survive while its kind is drawn
  // anew.
  placeObject(21, 0, 33, 44, 2, 3);
  hostRandomSeed(seed);
  addRandomObject();
  EXPECT_EQ(playState.objectCount, 21);
  EXPECT_EQ(playState.objects.kind[21], wanted);
  EXPECT_EQ(playState.objects.x[21], 33) << "the slot comes back where it last was";
  EXPECT_EQ(playState.objects.dy[21], 3);

  playState.objectCount = MAX_OBJECTS;
  const FlyingObjects before = playState.objects;
  // The same lucky seed is used, so the full table alone holds the object back.
  hostRandomSeed(seed);
  addRandomObject();
  EXPECT_EQ(playState.objectCount, MAX_OBJECTS) << "a full table takes no more objects";
  EXPECT_EQ(std::memcmp(&before, &playState.objects, sizeof before), 0);

  // One frame in a hundred: an object joins exactly when the frame's first
  // draw of 0..99 is 0.
  int joined = 0;
  // So many seeds that a draw of 0..98 or 0..100 in its place would show.
  for (uint32_t s = 1; s <= 200000; ++s) {
    hostRandomSeed(s);
    const bool chance = hostRandom(100) == 0;
    hostRandomSeed(s);
    playState.objectCount = 10;
    addRandomObject();
    ASSERT_EQ(playState.objectCount, chance ? 11 : 10) << "seed " << s;
    joined += chance;
  }
  EXPECT_GT(joined, 1000) << "the seeds try the chance often enough";
}

TEST(GameLetterTables, FrequencyRunsAndValues) {
  // Runs follow each other in letter order, A at entries 0..8 and B at 9..10, and must add up to
  // exactly 100.
  const int runs[26] = {9, 2, 1, 3, 14, 2, 3, 2, 5, 1, 5, 6, 3, 6, 8, 3, 1, 7, 5, 6, 3, 1, 1, 1, 1, 1};
  int k = 0;
  for (int letter = 0; letter < 26; ++letter)
    for (int n = 0; n < runs[letter]; ++n, ++k) ASSERT_EQ(LETTER_FREQUENCY[k], letter) << "entry " << k;
  EXPECT_EQ(k, 100);
  const int values[26] = {2, 5, 6, 4, 1, 5, 4, 5, 3, 10, 3, 3, 4, 3, 2, 3, 10, 2, 3, 3, 4, 6, 6, 10, 10, 6};
  for (int letter = 0; letter < 26; ++letter) EXPECT_EQ(LETTER_VALUE[letter], values[letter]) << char('A' + letter);
}

TEST(GameRandomKind, LaterChancesOverrideEarlierOnes) {
  // Extra life 5 %, eraser 19/20 of 5 %, random letter (19/20)^2 of 5 %.
  hostRandomSeed(99);
  const int n = 200000;
  int life = 0, eraser = 0, random = 0, letters = 0;
  for (int k = 0; k < n; ++k) {
    const ObjectKind kind = randomKind();
    if (kind == KIND_EXTRA_LIFE)
      ++life;
    else if (kind == KIND_ERASER)
      ++eraser;
    else if (kind == KIND_RANDOM_LETTER)
      ++random;
    else if (kind <= 25)
      ++letters;
    else
      FAIL() << "kind " << int(kind);
  }
  // The extra life is tried last and keeps its full 5 %; letters are what passes three chances,
  // 0.95 cubed = 85.7375 %. One standard deviation at 200000 draws is about 0.05 points for the 5
  // % kinds, so 0.2 is roughly four of them.
  EXPECT_NEAR(100.0 * life / n, 5.0, 0.2);
  EXPECT_NEAR(100.0 * eraser / n, 4.75, 0.2);
  EXPECT_NEAR(100.0 * random / n, 4.5125, 0.2);
  EXPECT_NEAR(100.0 * letters / n, 85.7375, 0.4);
}

}  // namespace
