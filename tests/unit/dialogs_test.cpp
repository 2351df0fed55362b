// The pop-ups: their keys, the speed menu's frame rule, the sound switch,
// the way out with a score of 0, and where each panel lies.
#include "shell/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "unit/case_names.h"
#include "unit/real_graphics.h"

namespace {

// The keys are queued in order before the dialog opens, so it finds its answer waiting.
void pushKeys(const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) host::pushKey(k, 0);
}

class DialogTest : public testing::Test {
 protected:
  // Keys left over from an earlier test would answer the next dialog, so the queue is emptied
  // first. The playState fields are not reset here; each test sets the ones it depends on.
  void SetUp() override {
    prepareGraphics();
    flushKeys();
  }
};

// A start speed and hero frame, the keys typed, and the speed and frame expected once the menu has
// closed.
struct SpeedCase {
  SpeedMode from;
  int16_t frame;
  std::vector<KeyCode> keys;
  SpeedMode to;
  int16_t frameAfter;
};

class SpeedMenuTest : public DialogTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedMenuTest, ChoosesTheSpeedAndKeepsTurboFramesEven) {
  const SpeedCase& c = GetParam();
  playState.speedMode = c.from;
  playState.heroFrame = c.frame;
  pushKeys(c.keys);
  host::pushKey('6', 0);  // typed behind the answer: discarded with it
  speedMenu();
  EXPECT_EQ(playState.speedMode, c.to);
  EXPECT_EQ(playState.heroFrame, c.frameAfter);
  // The closing key must be cleared from lastKey as well as from the queue; the two are checked
  // separately.
  EXPECT_EQ(keyboard.lastKey, NO_KEY) << "an Esc that closed the menu must not end the frame loop";
  EXPECT_FALSE(hostKeyPressed());
}

// Enter and Esc keep the speed, and the digits 1 to 3 choose one. Ending in turbo makes an odd
// frame even by taking one off, also when turbo was merely kept: 33 with Enter gives 32. The other
// speeds leave 35 alone. In the last case x, 4, space, N and 0 are passed over, then 3 picks turbo
// and frame 7 becomes 6.
INSTANTIATE_TEST_SUITE_P(Table, SpeedMenuTest,
                         testing::Values(SpeedCase{SPEED_NORMAL, 35, {13}, SPEED_NORMAL, 35},
                                         SpeedCase{SPEED_FAST, 35, {27}, SPEED_FAST, 35},
                                         SpeedCase{SPEED_TURBO, 35, {27}, SPEED_TURBO, 34},
                                         SpeedCase{SPEED_TURBO, 33, {13}, SPEED_TURBO, 32},
                                         SpeedCase{SPEED_NORMAL, 35, {'3'}, SPEED_TURBO, 34},
                                         SpeedCase{SPEED_NORMAL, 34, {'3'}, SPEED_TURBO, 34},
                                         SpeedCase{SPEED_NORMAL, 35, {'2'}, SPEED_FAST, 35},
                                         SpeedCase{SPEED_TURBO, 35, {'1'}, SPEED_NORMAL, 35},
                                         SpeedCase{SPEED_FAST, 7, {'x', '4', ' ', 'N', 0, '3'}, SPEED_TURBO, 6}),
                         [](const testing::TestParamInfo<SpeedCase>& i) {
                           // Names are built from the inputs and must be unique within the table.
                           // The last case becomes FastFrame7_x_4_Space_Code78_Code0_3.
                           std::string keys;
                           for (KeyCode k : i.param.keys) keys += "_" + keyName(k);
                           return speedName(i.param.from) + "Frame" + std::to_string(i.param.frame) + keys;
                         });

TEST_F(DialogTest, QuitDialogWaitsForYesOrNo) {
  playState.score = 120;
  // Esc, q and Enter are no answer here, so the dialog reads on to n. Unlike the speed menu it
  // leaves the x behind the answer in the queue.
  pushKeys({27, 'q', 13, 'n', 'x'});
  quitDialog();
  EXPECT_EQ(keyboard.lastKey, 'n') << "the answer stays in keyboard.lastKey";
  EXPECT_EQ(playState.score, 120);
  pollKey();
  EXPECT_EQ(keyboard.lastKey, 'x') << "keys behind the answer stay for the frame loop";
}

TEST_F(DialogTest, QuitWithScoreZeroLeavesAtOnce) {
  playState.score = 0;
  // The a is passed over and the capital Y counts as yes. The exit happens in the death test's
  // child process, so this process keeps both keys queued until the next SetUp flushes them.
  pushKeys({'a', 'Y'});
  // Straight to the credit screen and exit 0; a game-over sequence would
  // instead wait for keys that never come.
  EXPECT_EXIT(quitDialog(), testing::ExitedWithCode(0), "");
}

TEST_F(DialogTest, SoundToggleFlipsTheEffectsAndPausesOneSecond) {
  playState.soundEffects = 1;
  host::pushKey('4', 0);
  // Starting from 1, the first call must give 0 and the second 1 again, and each is timed by
  // itself.
  for (uint8_t expected : {0, 1}) {
    const host::Nanos before = host::machine().now();
    soundToggle();
    EXPECT_EQ(playState.soundEffects, expected);
    EXPECT_EQ(host::machine().now() - before, 1000000000) << "exactly the one-second wait";
  }
  pollKey();
  EXPECT_EQ(keyboard.lastKey, '4') << "a key typed before stays queued";
}

// Each panel: rows filled with their own row number, an outline through
// the frame rule, nothing outside it; and its texts where they belong.
struct PanelCase {
  // Also serves as the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::function<void()> open;
  // The keys that close the panel; none for one that closes by itself.
  std::vector<KeyCode> keys;
  // The corners belong to the panel, so the first pixels outside lie at x1 - 1, x2 + 1, y1 - 1 and
  // y2 + 1.
  int16_t x1, y1, x2, y2;
  std::vector<std::pair<const char*, std::pair<int16_t, int16_t>>> smallTexts;
};

class PanelTest : public DialogTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, RampRowsOutlineAndTexts) {
  const PanelCase& c = GetParam();
  playState.score = 5;
  playState.soundEffects = 1;
  // 250 marks pixels nobody drew. It cannot be mistaken for the panels in the table, whose row
  // numbers stay below 133 and whose outline values reach 87 at most.
  std::fill(VIDEO_PAGE, VIDEO_PAGE + PAGE_BYTES, 250);
  pushKeys(c.keys);
  c.open();
  // Big-text glyphs (colours 231..236) may cover the panel's left edge.
  auto underText = [](int16_t x, int16_t y) {
    const uint8_t p = getPixel(x, y, VIDEO_PAGE);
    return p >= 231 && p <= 236;
  };
  for (int16_t y = static_cast<int16_t>(c.y1 + 1); y < c.y2; ++y) {
    // One column just inside the left edge stands for the whole row. In the quit panel, row 73
    // must hold 73 inside and 149 - 73 = 76 on the outline.
    const auto inside = static_cast<int16_t>(c.x1 + 1);
    if (!underText(inside, y)) {
      EXPECT_EQ(getPixel(inside, y, VIDEO_PAGE), y) << "row " << y;
    }
    if (!underText(c.x1, y)) {
      EXPECT_EQ(getPixel(c.x1, y, VIDEO_PAGE), std::abs(149 - y)) << "outline at row " << y;
    }
    EXPECT_EQ(getPixel(static_cast<int16_t>(c.x1 - 1), y, VIDEO_PAGE), 250) << "left of the panel";
    EXPECT_EQ(getPixel(static_cast<int16_t>(c.x2 + 1), y, VIDEO_PAGE), 250) << "right of the panel";
  }
  EXPECT_EQ(getPixel(c.x2, c.y1, VIDEO_PAGE), std::abs(149 - c.y1));
  EXPECT_EQ(getPixel(c.x2, static_cast<int16_t>(c.y2 + 1), VIDEO_PAGE), 250) << "below the panel";
  EXPECT_EQ(getPixel(c.x2, static_cast<int16_t>(c.y1 - 1), VIDEO_PAGE), 250) << "above the panel";
  for (const auto& [text, at] : c.smallTexts) {
    // The text is drawn alone on an empty page, and each pixel it sets must have the same colour
    // on the screen. Pixels left at 0 are skipped, since the panel shows through there.
    std::vector<uint8_t> alone(PAGE_BYTES, 0);
    drawShadowText(text, at.first, at.second, alone.data());
    for (int i = 0; i < PAGE_BYTES; ++i)
      if (alone[i] != 0) {
        ASSERT_EQ(VIDEO_PAGE[i], alone[i]) << text << " at " << i % 320 << "," << i / 320;
      }
  }
}

// The quit panel is answered with n so that the test process lives on, and the sound panel needs
// no key because it ends after its wait.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelTest,
    testing::Values(PanelCase{"Quit", quitDialog, {'n'}, 80, 72, 239, 127, {}},
                    PanelCase{"Sound", soundToggle, {}, 70, 82, 249, 112, {}},
                    PanelCase{"Speed",
                              speedMenu,
                              {13},
                              90,
                              62,
                              229,
                              132,
                              {{"1   NORMAL", {130, 105}}, {"2   FAST", {130, 115}}, {"3   TURBO", {130, 125}}}}),
    [](const testing::TestParamInfo<PanelCase>& info) { return info.param.label; });

}  // namespace
