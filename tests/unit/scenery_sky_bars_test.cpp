// The sky bars: which bars each phase shows, their lengths and profile, and
// how a sweep ends and moves the row queue on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/screen.h"
#include "host/pc/host.h"
#include "scenery/sky_bars.h"

namespace {

constexpr int FIRST_ROW = 50, SECOND_ROW = 120;
constexpr uint8_t PROFILE[9] = {209, 211, 212, 213, 212, 211, 210, 209, 208};

class SkyBarsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = BackBuffer;
    savedBars_ = skyBars();
    back_.assign(PAGE_BYTES, 0);
    BackBuffer = back_.data();
    hostRandomSeed(777);
  }
  void TearDown() override {
    BackBuffer = saved_;
    skyBars() = savedBars_;
  }

  void setBars(uint8_t phase, int16_t progress) {
    for (int i = 1; i <= 8; ++i) skyBars().barRows[i] = static_cast<int16_t>(20 + i);
    skyBars().barRows[1] = FIRST_ROW;
    skyBars().barRows[2] = SECOND_ROW;
    skyBars().barPhase = phase;
    skyBars().barProgress = progress;
  }

  // The columns lit on the centre row of a bar, as a first..last range
  // (-1, -1 when none), after checking every lit pixel has the profile colour.
  std::pair<int, int> span(int row) {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x) {
      if (back_[row * 320 + x] == 0) continue;
      if (first < 0) first = x;
      last = x;
      for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back_[(row - 3 + i) * 320 + x], PROFILE[i]) << "row " << row - 3 + i << " x " << x;
      EXPECT_EQ(back_[(row - 4) * 320 + x], 0);
      EXPECT_EQ(back_[(row + 6) * 320 + x], 0);
    }
    return {first, last};
  }

  std::vector<uint8_t> back_;
  Page saved_ = nullptr;
  SkyBars savedBars_{};
};

TEST_F(SkyBarsTest, PhaseAndProgressDecideWhatIsDrawn) {
  struct Case {
    uint8_t phase;
    int16_t progress;
    std::pair<int, int> first, second;
  };
  const std::pair<int, int> none{-1, -1};
  const Case cases[] = {
      {0, 299, none, none},
      {1, 299, {20, 299}, none},
      {2, 299, none, none},
      {3, 299, {20, 299}, {20, 299}},
      {4, 299, none, none},
      {5, 299, none, {20, 299}},
      {1, 19, none, none},
      {1, 20, {20, 20}, none},
      {5, 0, none, none},
      {5, 1, none, {299, 299}},
      {3, 100, {20, 100}, {200, 299}},
  };
  for (const Case& c : cases) {
    setBars(c.phase, c.progress);
    std::fill(back_.begin(), back_.end(), 0);
    drawFirstSkyBar();
    const auto first = span(FIRST_ROW);
    drawSecondSkyBar();
    const auto second = span(SECOND_ROW);
    EXPECT_EQ(first, c.first) << "phase " << int(c.phase) << " progress " << c.progress;
    EXPECT_EQ(second, c.second) << "phase " << int(c.phase) << " progress " << c.progress;
  }
}

TEST_F(SkyBarsTest, ResetFillsTheQueueWithPlayfieldRows) {
  // Rows 1..8 are the generator's next eight draws of 20 + 0..149.
  hostRandomSeed(31);
  int16_t rows[9] = {};
  for (int i = 1; i <= 8; ++i) rows[i] = static_cast<int16_t>(20 + hostRandom(150));
  hostRandomSeed(31);
  setBars(4, 200);
  resetSkyBars();
  EXPECT_EQ(skyBars().barProgress, 0);
  EXPECT_EQ(skyBars().barPhase, 0);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(skyBars().barRows[i], rows[i]) << "row " << i;
}

// Seeds the generator so that the next stepSkyBars takes a step of 5..9: its
// first draw of 0..4 is the step less 5.
void seedForStep(int step) {
  for (uint32_t seed = 1;; ++seed) {
    hostRandomSeed(seed);
    if (static_cast<int>(hostRandom(5)) + 5 == step) {
      hostRandomSeed(seed);
      return;
    }
  }
}

TEST_F(SkyBarsTest, SweepIsHeldAtFullLengthUntilAStepCarriesItPast307) {
  // Below 299 a step grows the sweep, held at 299.
  for (int16_t start : {0, 289, 290, 294, 296}) {
    for (int step = 5; step <= 9; ++step) {
      setBars(1, start);
      seedForStep(step);
      stepSkyBars();
      EXPECT_EQ(skyBars().barProgress, std::min(start + step, 299)) << start << " + " << step;
      EXPECT_EQ(skyBars().barPhase, 1);
    }
  }
  // The sweep ends when a step carries it past 307: from 299 only a step of
  // 9; from 298 (only ever set from outside) none does.
  int ended = 0;
  for (uint8_t phase = 0; phase < 6; ++phase) {
    for (const int16_t start : {298, 299}) {
      for (int step = 5; step <= 9; ++step) {
        setBars(phase, start);
        skyBars().barRows[3] = 77;
        seedForStep(step);
        stepSkyBars();
        if (start + step <= 307) {
          EXPECT_EQ(skyBars().barProgress, 299) << start << " + " << step;
          EXPECT_EQ(skyBars().barPhase, phase);
          EXPECT_EQ(skyBars().barRows[1], FIRST_ROW);
          continue;
        }
        ++ended;
        EXPECT_EQ(skyBars().barProgress, 0) << start << " + " << step;
        EXPECT_EQ(skyBars().barPhase, (phase + 1) % 6);
        EXPECT_EQ(skyBars().barRows[1], SECOND_ROW) << "the second bar's row comes first";
        EXPECT_EQ(skyBars().barRows[2], 77);
        EXPECT_GE(skyBars().barRows[8], 20);
        EXPECT_LE(skyBars().barRows[8], 169);
      }
    }
  }
  EXPECT_EQ(ended, 6) << "once per phase";
}

}  // namespace
