// The title sequence: the wipe's retraces and where its band ends by speed,
// the glow's last colours and the wait for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "scenery/title.h"

namespace {

// Retraces that started between two moments of the virtual clock.
int64_t retracesBetween(host::Nanos before, host::Nanos after) {
  // Both calls give the number of the next retrace, so their difference counts the retraces in
  // between; two equal moments give 0.
  return host::nextRetraceAfter(after) - host::nextRetraceAfter(before);
}

// The wipe writes to VIDEO_PAGE itself, so its contents are copied out and back rather than the
// page being swapped like BackBuffer. Keys are flushed first, because one left waiting would cut
// the title's wait short.
class TitleTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = BackBuffer;
    savedState_ = playState;
    savedVideo_.assign(VIDEO_PAGE, VIDEO_PAGE + PAGE_BYTES);
    back_.assign(PAGE_BYTES, 0);
    BackBuffer = back_.data();
    playState = PlayState{};
    flushKeys();
  }
  void TearDown() override {
    BackBuffer = saved_;
    playState = savedState_;
    std::copy(savedVideo_.begin(), savedVideo_.end(), VIDEO_PAGE);
  }

  std::vector<uint8_t> back_, savedVideo_;
  Page saved_ = nullptr;
  PlayState savedState_{};
};

TEST_F(TitleTest, WipeTakesOneRetracePerCopyAndEndsWithTheBandHigherInTurbo) {
  struct Case {
    SpeedMode speed;
    int64_t retraces;
    int bandTop;
    bool trailLeft;  // turbo outruns the band's five blank rows
  };
  const Case cases[] = {{SPEED_NORMAL, 89, 22, false}, {SPEED_FAST, 45, 22, false}, {SPEED_TURBO, 30, 24, true}};
  for (const Case& c : cases) {
    // A logo whose rows 80..120 carry their own number, blank everywhere else.
    std::fill(back_.begin(), back_.end(), 0);
    // A row's colour is its own number, so a pixel on the screen tells which row of the back page
    // it came from.
    for (int y = 80; y <= 120; ++y) std::fill_n(back_.begin() + y * 320, 320, static_cast<uint8_t>(y));
    // 0xAA is neither 0 nor one of the row numbers 80 to 120, so it marks rows the wipe has not
    // written.
    std::fill(VIDEO_PAGE, VIDEO_PAGE + PAGE_BYTES, 0xAA);
    playState.speedMode = c.speed;

    const host::Nanos before = host::machine().now();
    wipeTitleLogo();
    EXPECT_EQ(retracesBetween(before, host::machine().now()), c.retraces) << "speed " << int(c.speed);

    // The source rows are one colour across, so a single column stands for the row.
    const auto row = [](int y) { return VIDEO_PAGE[y * 320 + 7]; };
    for (int y = 0; y < c.bandTop; ++y) ASSERT_EQ(row(y), 0xAA) << "untouched above the band, row " << y;
    // The band is 46 rows: the logo's 41 (80 to 120) and the five blank ones below it (121 to
    // 125). With its top at 22 it ends on row 67.
    for (int y = 0; y < 46; ++y) ASSERT_EQ(row(c.bandTop + y), back_[(80 + y) * 320]) << "band row " << y;
    bool trail = false;
    for (int y = c.bandTop + 46; y < 199; ++y) {
      ASSERT_TRUE(row(y) == 0 || row(y) == 120) << "row " << y << " holds " << int(row(y));
      // Colour 120 below the band is the logo's last row left behind by an earlier copy.
      trail = trail || row(y) == 120;
    }
    EXPECT_EQ(trail, c.trailLeft) << "speed " << int(c.speed);
    EXPECT_EQ(row(199), 0xAA) << "the bottom row is never copied to";
  }
}

TEST_F(TitleTest, GlowsTheCreditLineAndWaitsForAKeyOrTwoAndAHalfSeconds) {
  playState.speedMode = SPEED_TURBO;
  struct Case {
    bool keyWaiting;
    double minSeconds, maxSeconds;
  };
  // Turbo wipe: 30 retraces (about 0.43 s), glow 1.6 s, then the wait.
  for (const Case c : {Case{true, 2.0, 2.1}, Case{false, 4.5, 4.6}}) {
    if (c.keyWaiting) {
      // Two keys, because a wait that took just one would leave the other for hostKeyPressed to
      // find.
      host::pushKey('x', 0);
      host::pushKey('y', 0);
    }
    const host::Nanos before = host::machine().now();
    playTitleSequence();
    const double seconds = static_cast<double>(host::machine().now() - before) / 1e9;
    EXPECT_GT(seconds, c.minSeconds) << "key waiting " << c.keyWaiting;
    EXPECT_LT(seconds, c.maxSeconds) << "key waiting " << c.keyWaiting;
    EXPECT_EQ(keyboard.lastKey, NO_KEY);
    EXPECT_FALSE(hostKeyPressed()) << "every waiting key is flushed";

    uint8_t r, g, b;
    getPaletteEntry(254, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{16, 4, 20}));
    getPaletteEntry(255, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{32, 8, 40}));
    getPaletteEntry(206, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{48, 19, 54})) << "the logo's colours are set";
  }
}

}  // namespace
