// The eyes: the gaze toward the hero, the twinkle, and the 72 closed frames.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/eyes.h"
#include "game_fixture.h"

namespace {

class GameEyes : public GameFixture {};

TEST_F(GameEyes, PupilsTurnTowardTheHero) {
  struct Case {
    int16_t heroX, heroY;
    int16_t left, right, y;  // pupil centres
  };
  // The centres follow from d = (160 - heroX) / heroY, cut toward 0 and held within -3 to 3: they
  // lie at 154 - d and 165 - d. For the hero at 100,30 that is 60 / 30 = 2, so 152 and 163. The
  // pupils' row is 9 for hero rows up to 30 and 10 from row 50 on; no case tests the rows between.
  const Case cases[] = {
      {160, 50, 154, 165, 10},   // straight ahead: d 0, one row lower
      {5, 5, 151, 162, 9},       // d = 155 div 5 = 31, held at 3
      {280, 100, 155, 166, 10},  // d = -120 div 100 = -1
      {300, 10, 157, 168, 9},    // d = -14, held at -3
      {100, 30, 152, 163, 9},    // d = 2
      {120, 60, 154, 165, 10},   // 40 div 60 truncates to 0
      {100, 0, 151, 162, 9},     // never in play: row 0 counts as row 1
  };
  for (const Case& c : cases) {
    // Without a cleared page, pupils drawn for an earlier case could satisfy the checks.
    std::fill(back_.begin(), back_.end(), 0);
    playState.heroX = c.heroX;
    playState.heroY = c.heroY;
    // Past the 72 closed frames, so the update draws the eyes open.
    playState.eyesTimer = 100;
    updateEyes();
    for (int16_t x : {c.left, c.right}) {
      EXPECT_EQ(back(x, c.y), 220) << "pupil centre for the hero at " << c.heroX << "," << c.heroY;
      EXPECT_EQ(back(x - 1, c.y), 7) << "pupil ring for the hero at " << c.heroX << "," << c.heroY;
      EXPECT_EQ(back(x + 1, c.y + 1), 7);
    }
  }
}

TEST_F(GameEyes, OpenEyesStayInTheirStripAndOnlyTheWhitesTwinkle) {
  playState.heroX = 160;
  playState.heroY = 50;
  playState.eyesTimer = 100;
  int twinkles = 0;
  // The page is not cleared between rounds, so a twinkle left standing from the round before would
  // be reported as off the points.
  for (int round = 0; round < 20; ++round) {
    // The twinkle's 20 points, drawn from the generator as x 150..171, y 2..11.
    hostRandomSeed(500 + round);
    std::set<std::pair<int, int>> points;
    for (int k = 0; k < 20; ++k) {
      // x is drawn before y, in the order updateEyes has to use; swapping the two would predict
      // other points. A set is used because 20 draws can hit the same point twice.
      const int x = 150 + hostRandom(22);
      points.insert({x, 2 + hostRandom(10)});
    }
    // Seeding again rewinds the generator, so updateEyes gets the very numbers just used for the
    // prediction.
    hostRandomSeed(500 + round);
    updateEyes();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint8_t c = back(x, y);
        if (x >= 149 && x <= 171 && y >= 2 && y <= 12) {  // discs 149..170, twinkles 150..171
          const bool point = points.count({x, y}) > 0;
          if (c == 247 && !point) ADD_FAILURE() << "a twinkle at " << x << "," << y << " off the drawn points";
          // Only points on the white have to change; one that falls on a pupil or an outline may
          // keep its colour.
          if (c == 223 && point) ADD_FAILURE() << "a white point stayed white at " << x << "," << y;
          twinkles += c == 247;
        } else {
          ASSERT_EQ(c, 0) << "drawn outside the eyes at " << x << "," << y;
        }
      }
    EXPECT_EQ(back(154, 2), 220);
    EXPECT_EQ(back(154, 3), 243);
    EXPECT_EQ(back(154, 4), 246);
    EXPECT_TRUE(back(154, 5) == 223 || back(154, 5) == 247) << "the white, twinkling";
    EXPECT_EQ(back(149, 7), 220);
    EXPECT_EQ(back(150, 7), 243);
  }
  // Guards against a run in which nothing twinkled and the checks above passed for that reason.
  EXPECT_GT(twinkles, 0);
}

TEST_F(GameEyes, ClosedForSeventyTwoFrames) {
  playState.heroX = 160;
  playState.heroY = 50;
  // 99 marks pixels that closeEyes leaves alone, which the checks at x 148 and 172 rely on.
  std::fill(back_.begin(), back_.end(), 99);
  closeEyes();
  EXPECT_EQ(playState.eyes.view(), "dicht");
  EXPECT_EQ(playState.eyesTimer, 0);
  for (int x = 150; x <= 171; ++x) EXPECT_EQ(back(x, 8), 220) << "the closed lids at x " << x;
  EXPECT_EQ(back(154, 6), 48);
  EXPECT_EQ(back(149, 8), 220) << "the outline disc of the left eye";
  EXPECT_EQ(back(148, 8), 99);
  EXPECT_EQ(back(172, 8), 99);

  // A copy of the whole page, to show that 71 updates do not draw at all.
  const std::vector<uint8_t> closed = back_;
  for (int frame = 1; frame <= 71; ++frame) {
    updateEyes();
    ASSERT_EQ(playState.eyes.view(), "dicht") << "frame " << frame;
  }
  EXPECT_EQ(back_, closed) << "closed eyes are left as they were drawn";

  // The count stands at 71 here, so without a restart the very next update would open the eyes.
  closeEyes();  // SPACE again restarts the count
  for (int frame = 1; frame <= 71; ++frame) updateEyes();
  EXPECT_EQ(playState.eyes.view(), "dicht");
  updateEyes();
  EXPECT_EQ(playState.eyes.view(), "open") << "the 72nd frame opens them";
  EXPECT_EQ(back(154, 10), 220) << "and draws them open at once";

  // 40000 is beyond 32767, the largest signed 16-bit number, so a counter of that width that kept
  // running would turn negative within this loop.
  for (int frame = 0; frame < 40000; ++frame) updateEyes();  // a long look stays open
  EXPECT_EQ(playState.eyes.view(), "open");
}

}  // namespace
