// Big text from the glyph sprites and the small font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

std::vector<uint8_t> blankPage() { return std::vector<uint8_t>(PAGE_BYTES, 0); }

int lit(const std::vector<uint8_t>& page) {
  return static_cast<int>(std::count_if(page.begin(), page.end(), [](uint8_t b) { return b != 0; }));
}

TEST(GfxFonts, GlyphIndexMapping) {
  const std::pair<char, int> cases[] = {{'a', 0},  {'A', 0},  {'z', 25}, {'Z', 25}, {'0', 26}, {'9', 35},
                                        {'?', 36}, {'!', 37}, {'/', 38}, {'-', 39}, {'+', 40}, {'*', 41},
                                        {':', 42}, {',', 43}, {'.', 44}, {' ', -1}, {'#', -1}, {'@', -1},
                                        {'[', -1}, {'`', -1}, {'{', -1}, {'"', -1}};
  for (const auto& [c, index] : cases) EXPECT_EQ(glyphIndex(static_cast<uint8_t>(c)), index) << c;
  for (int c = 128; c < 256; ++c) EXPECT_EQ(glyphIndex(static_cast<uint8_t>(c)), -1) << c;
}

TEST(GfxFonts, SmallFontHoldsItsCharactersWellFormed) {
  const std::string characters = " !\"$%&()*+,-./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZ^abcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(characters.size(), 81u);
  for (int c = 0; c < 256; ++c) {
    const std::string_view glyph = smallFontGlyph(static_cast<uint8_t>(c));
    if (characters.find(static_cast<char>(c)) == std::string::npos || c == 0) {
      EXPECT_TRUE(glyph.empty()) << c;
      continue;
    }
    ASSERT_GE(glyph.size(), 2u) << char(c);
    EXPECT_GE(glyph[0], '1') << char(c);
    EXPECT_LE(glyph[0], '5') << char(c);
    EXPECT_LE(glyph.size() - 1, 50u) << char(c);
    EXPECT_EQ(glyph.find_first_not_of("01", 1), std::string_view::npos) << char(c);
  }
}

// The pixels a glyph drawn at pen (10, 50) lights, as rows from the top down
// to the pen row; '#' lit.
TEST(GfxFonts, SmallGlyphsPixelByPixel) {
  struct Case {
    char character;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {'A', {".##.", "#..#", "#..#", "#..#", "#..#", "####", "#..#", "#..#", "....", "...."}},
      {'g', {".###", "#..#", "#..#", "#..#", ".###", "...#", ".##."}},
      {'"', {".#", "#.", "..", "..", "..", "..", "..", "..", "..", ".."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".#.#.", ".#.#.", ".....", "....."}},
      {'5', {"###.", "#...", "###.", "#..#", "...#", "#..#", ".##.", "....", "...."}},
      {'i', {"#", ".", ".", "#", "#", "#", "#", "#", ".", "."}},
  };
  for (const Case& c : cases) {
    auto page = blankPage();
    drawSmallText(std::string(1, c.character), 10, 50, 7, page.data());
    int expectedLit = 0;
    const int height = static_cast<int>(c.rows.size());
    for (int r = 0; r < height; ++r) {
      const int16_t y = static_cast<int16_t>(50 - (height - 1 - r));
      for (std::size_t col = 0; col < c.rows[r].size(); ++col) {
        const bool on = c.rows[r][col] == '#';
        expectedLit += on;
        EXPECT_EQ(getPixel(static_cast<int16_t>(11 + col), y, page.data()), on ? 7 : 0)
            << c.character << " column " << col << " row " << y;
      }
    }
    EXPECT_EQ(lit(page), expectedLit) << c.character;
  }
}

// Where the pen stands after a text, seen from where a "." after it lands:
// the full stop lights the pixel one right of the pen, two rows up.
int penAfter(const std::string& text, int16_t x, int16_t y, int16_t& penY) {
  auto page = blankPage();
  drawSmallText(text, x, y, 1, page.data());
  auto withStop = blankPage();
  drawSmallText(text + ".", x, y, 1, withStop.data());
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (withStop[i] != page[i]) {
      penY = static_cast<int16_t>(i / 320 + 2);
      return i % 320 - 1;
    }
  }
  return -1000;
}

TEST(GfxFonts, SmallTextAdvances) {
  const std::pair<std::string, int> cases[] = {
      {" ", 4}, {".", 2},  {"i", 2},  {"l", 2},    {"M", 6},    {"W", 6},    {"m", 6},
      {"w", 6}, {"&", 6},  {"+", 6},  {"ab", 10},  {"a#", 10},  {"a##", 15}, {"i#", 4},
      {"#", 4}, {"##", 8}, {"#i", 6}, {"\x80", 4}, {"A b", 14},
  };
  for (const auto& [text, advance] : cases) {
    int16_t penY = 0;
    EXPECT_EQ(penAfter(text, 10, 50, penY), 10 + advance) << '"' << text << '"';
    EXPECT_EQ(penY, 50) << '"' << text << '"';
  }
}

TEST(GfxFonts, SmallTextWrapsOnlyPast635) {
  int16_t penY = 0;
  EXPECT_EQ(penAfter("a", 630, 50, penY) + 320, 635) << "635 itself does not wrap";
  EXPECT_EQ(penY, 51) << "x past 319 runs on into the next row";
  EXPECT_EQ(penAfter("ab", 630, 50, penY), 0);
  EXPECT_EQ(penY, 60);
}

TEST(GfxFonts, SmallTextAdjacentGlyphsLeaveOneColumnGap) {
  auto page = blankPage();
  drawSmallText("ab", 10, 50, 1, page.data());
  std::vector<int> columns;
  for (int16_t x = 0; x < 320; ++x)
    for (int16_t y = 40; y <= 52; ++y)
      if (getPixel(x, y, page.data()) != 0) {
        columns.push_back(x);
        break;
      }
  EXPECT_EQ(columns, (std::vector<int>{11, 12, 13, 14, 16, 17, 18, 19}));
}

TEST(GfxFonts, TextIsCutAt255Characters) {
  auto page = blankPage();
  // A character after the 255th is not drawn, whatever the face.
  drawSmallText(std::string(255, ' ') + ".", 10, 50, 1, page.data());
  EXPECT_EQ(lit(page), 0);
  drawBigText(std::string(255, ' ') + "A", 0, 0, 0, page.data());
  EXPECT_EQ(lit(page), 0);
}

TEST(GfxFonts, ShadowTextRunsShowOneFringePixel) {
  auto page = blankPage();
  drawShadowText("-", 10, 50, page.data());  // one run of 4 cells on row 45
  std::vector<int> row;
  for (int16_t x = 10; x <= 17; ++x) row.push_back(getPixel(x, 45, page.data()));
  EXPECT_EQ(row, (std::vector<int>{0, 225, 231, 231, 231, 231, 0, 0}));
  EXPECT_EQ(lit(page), 5);
}

// Test glyphs: glyph i lights one pixel at (i mod 24, i div 24) in 225, so
// what is drawn shows which glyph was chosen. Glyph 0 (A) also has pixels
// that show the colour rules and the 24 x 24 cut.
class GfxBigText : public testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(spriteBanks.GlyphSprites), std::end(spriteBanks.GlyphSprites), saved_);
    for (int i = 0; i < 45; ++i) {
      sprites_[i].assign(SPRITE_BYTES, 0);
      sprites_[i][(i % 24) + SPRITE_SIZE * (i / 24)] = 225;
      spriteBanks.GlyphSprites[i] = sprites_[i].data();
    }
    sprites_[0][23 + SPRITE_SIZE * 23] = 230;
    sprites_[0][5 + SPRITE_SIZE * 5] = 250;   // wraps past 255 in colour set 2
    sprites_[0][24 + SPRITE_SIZE * 0] = 227;  // beyond the 24 x 24 cell
    sprites_[0][0 + SPRITE_SIZE * 24] = 227;
  }
  void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), spriteBanks.GlyphSprites); }

  std::vector<uint8_t> sprites_[45];
  Sprite saved_[45];
};

TEST_F(GfxBigText, ColourSetsAndTheTopLeftCell) {
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  drawBigText("A", 100, 50, 2, page.data());
  EXPECT_EQ(getPixel(100, 50, page.data()), 237);
  EXPECT_EQ(getPixel(123, 73, page.data()), 242);
  EXPECT_EQ(getPixel(105, 55, page.data()), 6) << "(250 + 12) mod 256";
  EXPECT_EQ(lit(page), 3) << "0 is transparent and only 24 x 24 is drawn";
}

// Each case: a text drawn at (0, 0) and the pixels it lights in 225; glyph i
// at pen p lights (p + i mod 24, i div 24).
TEST_F(GfxBigText, MappingAndAdvances) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {"abc", {{0, 0}, {21, 0}, {42, 0}}},  // a pitch of 20
      {"a b", {{0, 0}, {36, 0}}},           // the space moves the pen 15
      {"Zz", {{1, 1}, {21, 1}}},            // lower case uses the capitals
      {"9", {{11, 1}}},                     // glyph 35
      {".", {{20, 1}}},                     // glyph 44
      {"b#", {{1, 0}, {21, 0}}},            // an unknown character reuses the glyph before it
      {"#c", {{22, 0}}},                    // an unknown first character: nothing, pen moves 20
      {" #c", {{37, 0}}},                   // likewise after a leading space
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> page(PAGE_BYTES, 0);
    drawBigText(c.text, 0, 0, 0, page.data());
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 320; ++x)
        if (page[y * 320 + x] == 225) pixels.push_back({x, y});
    auto expected = c.pixels;
    std::sort(pixels.begin(), pixels.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pixels, expected) << c.text;
  }
}

}  // namespace
