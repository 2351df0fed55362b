// The help viewer: its text and pictures, the scroll steps, the click areas
// of the scroll bar, the page it draws, the pointer's save-under, and a whole
// session driven by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "help/help_viewer.h"
#include "help/mouse.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "unit/case_names.h"
#include "unit/real_graphics.h"

namespace {

// The pixel width of a small-font text: each glyph is its width plus one.
int smallTextWidth(std::string_view text) {
  int width = 0;
  for (char c : text) {
    const std::string_view glyph = smallFontGlyph(static_cast<uint8_t>(c));
    // A glyph's first character is its width as a digit, and one column of space follows it: a
    // glyph starting with '5' adds 6. A character without a glyph adds nothing here; the text test
    // reports it separately.
    width += glyph.empty() ? 0 : glyph[0] - '0' + 1;
  }
  return width;
}

TEST(HelpText, LinesKeepToTheWindowAndTheFont) {
  // The comparison works both ways: a listed line that has text fails, and so does an unlisted
  // line that is empty.
  const std::vector<int> empty = {0, 3, 7, 15, 25, 33, 40, 45, 47, 48, 50, 52, 53, 54, 55};
  std::string all;
  for (int i = 0; i < HELP_LINES; ++i) {
    const std::string_view line = HelpText[i];
    const bool shouldBeEmpty = std::count(empty.begin(), empty.end(), i) > 0;
    EXPECT_EQ(line.empty(), shouldBeEmpty) << "line " << i;
    EXPECT_LE(line.size(), 60u) << "line " << i;
    // Drawn from the pen at x 30, the last pixel must stay left of the
    // window's right edge at x 281.
    EXPECT_LE(30 + smallTextWidth(line), 281) << "line " << i << " runs under the scroll bar";
    for (char c : line) {
      EXPECT_FALSE(smallFontGlyph(static_cast<uint8_t>(c)).empty())
          << "line " << i << ": '" << c << "' is not in the small font";
    }
    // The line break keeps the name search below from matching across the end of one line and the
    // start of the next.
    all += std::string(line) + "\n";
  }
  EXPECT_EQ(std::string_view(HelpText[46]), "                 Keys:");
  EXPECT_EQ(std::string_view(HelpText[49]), "ARROWS  ENTER   SPACE     ESC  TAB   F1     F2      F3");
  EXPECT_EQ(std::string_view(HelpText[51]), " move    stop close eyes  quit  run  help  sound  speed");
  for (const char* name : {"Hubert Pimkel", "Quorblexia", "quorblexia", "EYES CLOSED!"}) {
    EXPECT_NE(all.find(name), std::string::npos) << name;
  }
}

TEST(HelpPictures, CursorMaskIsStoredColumnByColumn) {
  const char* picture[8] = {"ooooooo.", "owwwwo..", "owwwo...", "owwwwo..",
                            "owowwwo.", "oo.owwwo", "o...owo.", ".....o.."};
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const char c = picture[dy][dx];
      // The picture above is written row by row while the mask runs down the columns. The 'o' at
      // dx 5, dy 7 is element 5 * 8 + 7 = 47; read by rows it would be 61. The values are 0 for
      // transparent, 1 for outline and 2 for fill.
      EXPECT_EQ(CursorMask[dx * 8 + dy], c == 'o' ? 1 : c == 'w' ? 2 : 0) << dx << "," << dy;
    }
  }
}

TEST(HelpPictures, IconsShareTheBevelAndDifferOnlyInTheirSymbols) {
  // Icons are 11 by 11 and stored row by row, unlike the cursor mask: dx 9, dy 7 is element 9 + 77
  // = 86.
  auto at = [](const HelpIcon& icon, int dx, int dy) { return icon[dx + 11 * dy]; };
  EXPECT_EQ(at(thumbIcon, 0, 0), 31);
  EXPECT_EQ(at(thumbIcon, 3, 1), 30);
  EXPECT_EQ(at(thumbIcon, 0, 10), 26);
  EXPECT_EQ(at(thumbIcon, 6, 4), 26);
  EXPECT_EQ(at(thumbIcon, 10, 10), 21);
  EXPECT_EQ(at(thumbIcon, 9, 7), 22);
  // thumbIcon carries the bare bevel and serves as the reference; differing is the number of
  // pixels in which another icon departs from it.
  const struct {
    const HelpIcon* icon;
    int differing;
    int dx, dy, v;  // one engraved pixel
  } cases[] = {{&upIcon, 22, 5, 2, 23}, {&downIcon, 22, 3, 6, 24}, {&closeIcon, 18, 8, 6, 29}};
  for (const auto& c : cases) {
    int differing = 0;
    for (int i = 0; i < 121; ++i) {
      // The range 21 to 31 matters to the drawing, which turns a value v into colour 3 * v - 45,
      // so the icons stay within 18 to 48.
      EXPECT_GE((*c.icon)[i], 21);
      EXPECT_LE((*c.icon)[i], 31);
      differing += (*c.icon)[i] != thumbIcon[i];
    }
    EXPECT_EQ(differing, c.differing);
    EXPECT_EQ(at(*c.icon, c.dx, c.dy), c.v);
  }
}

struct ScrollCase {
  int16_t from;
  KeyCode key;
  SpeedMode speed;
  int16_t to;
};

class HelpScrollTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(HelpScrollTest, StepsBySpeedWithinTheText) {
  const ScrollCase& c = GetParam();
  EXPECT_EQ(scrolledPosition(c.from, c.key, c.speed), c.to);
}

// A step is 3, 5 or 7 lines of pixels by speed, and the result is held within 0 to 443: 441 + 3
// stops at 443, and 2 - 3 at 0. Codes 80 and '2' go down, 72 and '8' go up. 'P' + 32 is the
// lower-case letter, which does not scroll although 'P' itself is 80.
INSTANTIATE_TEST_SUITE_P(Table, HelpScrollTest,
                         testing::Values(ScrollCase{0, 80, SPEED_NORMAL, 3}, ScrollCase{0, '2', SPEED_FAST, 5},
                                         ScrollCase{0, 80, SPEED_TURBO, 7}, ScrollCase{441, 80, SPEED_NORMAL, 443},
                                         ScrollCase{443, '2', SPEED_TURBO, 443}, ScrollCase{443, 72, SPEED_NORMAL, 440},
                                         ScrollCase{2, '8', SPEED_NORMAL, 0}, ScrollCase{0, 72, SPEED_NORMAL, 0},
                                         ScrollCase{100, 72, SPEED_TURBO, 93}, ScrollCase{100, 27, SPEED_NORMAL, 100},
                                         ScrollCase{100, 'P' + 32, SPEED_NORMAL, 100}),
                         [](const testing::TestParamInfo<ScrollCase>& i) {
                           // GoogleTest needs a distinct name for each case, made of letters,
                           // digits and underscores, so the start, key and speed are joined.
                           return "From" + std::to_string(i.param.from) + "_" + keyName(i.param.key) + "_" +
                                  speedName(i.param.speed);
                         });

TEST(HelpScroll, GoingBackUpFromTheBottomPassesTwo) {
  // The step down from 441 is cut to 443, which is not a multiple of 3. Steps of 3 back up then
  // give 440, 437 and so on to 5, 2 and finally 0, where the last step is cut short.
  int16_t pos = scrolledPosition(441, 80, SPEED_NORMAL);
  std::vector<int16_t> seen;
  while (pos > 0) seen.push_back(pos = scrolledPosition(pos, 72, SPEED_NORMAL));
  // Stops the test here if there are fewer than two positions, since the next line indexes the
  // last but one.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], 2);
  // The whole scroll range of 443 is squeezed into 73 rows of thumb travel, so several positions
  // share a row.
  EXPECT_EQ(thumbRow(0), 75);
  EXPECT_EQ(thumbRow(443), 148);
}

// buttons is a bit mask in which bit 0 is the button that counts: 1 and 3 give a key, 2 alone does
// not.
struct ClickCase {
  int x, y, buttons;
  KeyCode key;
};

class HelpClickTest : public testing::TestWithParam<ClickCase> {
 protected:
  void SetUp() override {
    // The flag is set before initMouse so that the mouse is set up with a driver present.
    host::state().mousePresent = true;
    initMouse();
    // The pointer is 8 by 8 pixels, so at the far corner of this range it reaches 318, 198 and
    // still fits the 320 by 200 page.
    setMouseRange(0, 0, 311, 191);
  }
};

TEST_P(HelpClickTest, ButtonsOfTheScrollBar) {
  const ClickCase& c = GetParam();
  host::state().mouseX = c.x;
  host::state().mouseY = c.y;
  host::state().mouseButtons = c.buttons;
  EXPECT_EQ(helpClickKey(), c.key);
  // The machine state is shared by the tests, so the button is released for those that follow.
  host::state().mouseButtons = 0;
}

// A click yields a key code that the viewer already understands: 27 closes, 56 is '8' for up and
// 50 is '2' for down. The cases at 279, 280, 294 and 295 pin both side edges of the buttons; rows
// 62 and 170 lie just outside them, and row 100 lies between the up and down buttons.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpClickTest,
    testing::Values(ClickCase{285, 55, 1, 27}, ClickCase{280, 51, 1, 27}, ClickCase{294, 61, 3, 27},
                    ClickCase{285, 64, 1, 56}, ClickCase{285, 74, 1, 56}, ClickCase{285, 157, 1, 50},
                    ClickCase{285, 158, 1, 50}, ClickCase{285, 169, 1, 50}, ClickCase{279, 55, 1, NO_KEY},
                    ClickCase{295, 55, 1, NO_KEY}, ClickCase{285, 55, 2, NO_KEY}, ClickCase{285, 55, 0, NO_KEY},
                    ClickCase{285, 62, 1, NO_KEY}, ClickCase{285, 100, 1, NO_KEY}, ClickCase{285, 170, 1, NO_KEY}),
    [](const testing::TestParamInfo<ClickCase>& i) {
      return "At" + std::to_string(i.param.x) + "x" + std::to_string(i.param.y) + "Buttons" +
             std::to_string(i.param.buttons);
    });

// Runs without a mouse so that no pointer covers the pixels being compared.
class HelpPageTest : public testing::Test {
 protected:
  void SetUp() override {
    prepareGraphics();
    host::state().mousePresent = false;
    initMouse();
  }
  void TearDown() override { host::state().mousePresent = true; }

  // Every lit pixel of the line drawn alone at (30, y) is on the screen.
  static void expectLineAt(int line, int16_t y) {
    // The line is drawn alone on a zeroed page and only its non-zero pixels are compared, so the
    // background behind the letters on the screen does not matter.
    std::vector<uint8_t> alone(PAGE_BYTES, 0);
    drawShadowText(HelpText[line], 30, y, alone.data());
    int lit = 0;
    for (int i = 0; i < PAGE_BYTES; ++i) {
      if (alone[i] == 0) continue;
      ++lit;
      ASSERT_EQ(VIDEO_PAGE[i], alone[i]) << "line " << line << " at pixel " << i % 320 << "," << i / 320;
    }
    // Without this an empty line would pass with nothing compared.
    EXPECT_GT(lit, 0) << "line " << line;
  }
};

TEST_F(HelpPageTest, TopOfTheText) {
  helpView().scrollPos = 0;
  drawHelpPage();
  expectLineAt(1, 63);
  expectLineAt(11, 163);  // the last line wholly inside the window
  // The thumb's bright corner at the top of the bar, its dark one 10 below.
  EXPECT_EQ(getPixel(283, 75, VIDEO_PAGE), 3 * 31 - 45);
  EXPECT_EQ(getPixel(293, 85, VIDEO_PAGE), 3 * 21 - 45);
  // 48 is 3 * 31 - 45, the bright top left corner of the bevel, so finding it locates a button
  // exactly.
  EXPECT_EQ(getPixel(283, 64, VIDEO_PAGE), 48) << "the up button";
  EXPECT_EQ(getPixel(283, 159, VIDEO_PAGE), 48) << "the down button";
  EXPECT_EQ(getPixel(283, 51, VIDEO_PAGE), 48) << "the close button";
}

TEST_F(HelpPageTest, BottomOfTheTextAndTheCoveredRows) {
  helpView().scrollPos = 443;
  drawHelpPage();
  expectLineAt(51, 120);
  EXPECT_EQ(getPixel(283, 148, VIDEO_PAGE), 48) << "the thumb at the bottom";
  // The row above must differ, or the thumb would have started too early.
  EXPECT_NE(getPixel(283, 147, VIDEO_PAGE), 48);
  // Line 44 is drawn at y 50, above the window; the fill over rows 30..50
  // leaves only the panel's ramp between the title and its frame (row 48).
  for (int16_t x = 26; x <= 280; ++x) ASSERT_EQ(getPixel(x, 48, VIDEO_PAGE), 48 + 29) << x;
  // Below the window the rows take their own ramp colour.
  for (int16_t x = 26; x <= 293; ++x) ASSERT_EQ(getPixel(x, 175, VIDEO_PAGE), 175) << x;
  // Row 169 still belongs to the panel and carries its shift of 29, giving colour 198.
  for (int16_t x = 26; x <= 280; ++x) ASSERT_EQ(getPixel(x, 169, VIDEO_PAGE), 169 + 29) << x;
}

TEST(HelpPointer, SavesAndRestoresTheScreenUnderIt) {
  host::state().mousePresent = true;
  initMouse();
  setMouseRange(0, 0, 311, 191);
  // Because 320 is not a multiple of 251, a pixel differs from the one directly above it, and a
  // restore that is off by a row cannot pass.
  for (int i = 0; i < PAGE_BYTES; ++i) VIDEO_PAGE[i] = static_cast<uint8_t>(i % 251);
  std::vector<uint8_t> before(VIDEO_PAGE, VIDEO_PAGE + PAGE_BYTES);

  host::state().mouseX = 311;
  host::state().mouseY = 191;
  drawMouseCursor();
  // The mask's outline value 1 comes out as entry 221 and its fill value 2 as entry 223.
  EXPECT_EQ(getPixel(311, 191, VIDEO_PAGE), 221) << "the tip is outline";
  EXPECT_EQ(getPixel(312, 192, VIDEO_PAGE), 223) << "fill";
  EXPECT_EQ(getPixel(318, 191, VIDEO_PAGE), before[191 * 320 + 318]) << "transparent";
  EXPECT_EQ(getPixel(316, 198, VIDEO_PAGE), 221) << "the lowest pixel";

  host::state().mouseX = 0;  // erasing restores where it was drawn, not where the mouse is now
  eraseMouseCursor();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), VIDEO_PAGE));

  host::state().mousePresent = false;
  initMouse();
  drawMouseCursor();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), VIDEO_PAGE)) << "no driver, no pointer";
  host::state().mousePresent = true;
}

TEST(HelpViewer, KeysScrollAndEscClosesWithNothingLeft) {
  prepareGraphics();
  host::state().mousePresent = false;
  initMouse();
  // Drops keys left by earlier tests; they would otherwise be taken before the scripted ones.
  flushKeys();
  // The fast step is 5, so the keys below lead from 0 to 5 and 10, leave it at 10 for 'x', then go
  // back to 5 and end at 10.
  playState.speedMode = SPEED_FAST;
  playState.score = 0;
  playState.word.clear();
  host::pushKey(0, 80);   // down
  host::pushKey('2', 0);  // down
  host::pushKey('x', 0);  // dropped
  host::pushKey('H', 0);  // up, like the arrow's scan code
  host::pushKey('P', 0);  // down
  // The whole session is queued before showHelp is called, since the call returns only after the
  // viewer is closed.
  host::pushKey(27, 0);
  host::pushKey('a', 0);  // flushed on closing
  showHelp();
  EXPECT_EQ(helpView().scrollPos, 10);
  EXPECT_EQ(keyboard.lastKey, NO_KEY);
  EXPECT_FALSE(hostKeyPressed());
  // The status bar is back: the bottom rows show the plain ramp.
  EXPECT_EQ(getPixel(5, 199, BackBuffer), 199);
  host::state().mousePresent = true;
}

}  // namespace
