// The logo backdrop: the pen path, the logo it stamps, the sample list, the
// wave tables, the per-frame drawing and the advance of waves and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "game/objects.h"
#include "game/play_state.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "scenery/backdrop.h"

namespace {

// The logo alone, with nothing drawn between its halves.
void noStep() {}

// Points BackBuffer at a page the fixture owns and puts BackBuffer, playState and the glyph
// pointers back afterwards. The backdrop tables and the wave state are not restored, so a test has
// to build or reset what it reads and cannot count on what an earlier test left there.
class BackdropTest : public testing::Test {
 protected:
  void SetUp() override {
    savedBack_ = BackBuffer;
    savedState_ = playState;
    std::memcpy(savedGlyphs_, spriteBanks.GlyphSprites, sizeof savedGlyphs_);
    back_.assign(PAGE_BYTES, 0);
    BackBuffer = back_.data();
    playState = PlayState{};
    playState.heroDirection = 99;  // no hero picture: stepObjects draws nothing of its own
    for (auto& g : spriteBanks.GlyphSprites) g = nullptr;
  }
  void TearDown() override {
    // BackBuffer must let go of back_ before the fixture is destroyed, or later drawing would go
    // through a dangling pointer.
    BackBuffer = savedBack_;
    playState = savedState_;
    std::memcpy(spriteBanks.GlyphSprites, savedGlyphs_, sizeof savedGlyphs_);
  }

  // The logo as drawLogo leaves it, with the sample and the tables built.
  std::vector<uint8_t> prepareLogo() {
    drawLogo();
    sampleLogo();
    buildWaveTables();
    // Returned by value, so the caller's logo survives when a test clears back_ and draws into it
    // again.
    return back_;
  }

  std::vector<uint8_t> back_;
  Page savedBack_ = nullptr;
  PlayState savedState_{};
  Sprite savedGlyphs_[45] = {};
};

uint8_t at(const std::vector<uint8_t>& page, int x, int y) { return page[y * 320 + x]; }

// Length of the step from point p - 1 to point p, taken as the larger of its two axis distances: a
// move of (1, 1) counts as 1, one of (3, -5) as 5. Points count from 1, so p must be at least 2.
int chebyshev(int p) {
  return std::max(std::abs(LogoPathX[p] - LogoPathX[p - 1]), std::abs(LogoPathY[p] - LogoPathY[p - 1]));
}

TEST(BackdropPath, StaysInItsBoxAndMovesMostlyOnePixelAtATime) {
  const auto [minX, maxX] = std::minmax_element(LogoPathX + 1, LogoPathX + LOGO_PATH_POINTS + 1);
  const auto [minY, maxY] = std::minmax_element(LogoPathY + 1, LogoPathY + LOGO_PATH_POINTS + 1);
  EXPECT_EQ(*minX, 56);
  EXPECT_EQ(*maxX, 266);
  EXPECT_EQ(*minY, 82);
  EXPECT_EQ(*maxY, 112);

  int repeats = 0, single = 0, jumps = 0;
  for (int p = 2; p <= LOGO_PATH_POINTS; ++p) {
    const int d = chebyshev(p);
    if (d == 0) ++repeats;
    if (d == 1) ++single;
    if (d > 1) {
      ++jumps;
      EXPECT_LE(d, 36) << "point " << p;
    }
  }
  // A step falls into exactly one of the three counts, so together they make LOGO_PATH_POINTS - 1.
  EXPECT_GE(single, 460);
  EXPECT_LE(repeats, 15);
  EXPECT_LE(jumps, 25);
}

TEST_F(BackdropTest, LogoCoversColumns50To270AndRows80To120InItsColours) {
  const auto logo = prepareLogo();
  // The box starts inside out, so the first lit pixel sets all four edges. A blank page would
  // leave 320 and -1 here and fail the checks below.
  int left = 320, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t c = at(logo, x, y);
      if (c == 0) continue;
      EXPECT_TRUE(c >= 201 && c <= 206) << x << "," << y;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_EQ(left, 50);
  EXPECT_EQ(right, 270);
  EXPECT_EQ(top, 80);
  EXPECT_EQ(bottom, 120);
}

TEST_F(BackdropTest, SampleIsColumnMajorWithOneEndPerColumnAndFillsItsCapacity) {
  const auto logo = prepareLogo();
  // The list carries no column numbers; the column is known only by counting ends from 50. The
  // -100 lies below the lowest offset, -20, so the first entry of a column passes the rising
  // check.
  int column = 50, ends = 0, lastOffset = -100;
  for (int n = 1; n <= LOGO_SAMPLE_CAPACITY; ++n) {
    const int16_t k = backdropTables().logoSample.rowOffsets[n];
    if (k == COLUMN_END) {
      // Every logo pixel of the column was listed before its end.
      int pixels = 0;
      for (int y = 80; y <= 120; ++y) pixels += at(logo, column, y) != 0;
      int listed = 0;
      // Counts back to the previous column's end, or to entry 1 for column 50. Offsets rise
      // strictly within a column, so no pixel can be listed twice to make up for a missing one.
      for (int m = n - 1; m >= 1 && backdropTables().logoSample.rowOffsets[m] != COLUMN_END; --m) ++listed;
      EXPECT_EQ(listed, pixels) << "column " << column;
      // The split is the end entry of column 160: entries up to it cover columns 50 to 160, the
      // later ones 161 to 270.
      if (column == 160) {
        EXPECT_EQ(n, LOGO_SAMPLE_SPLIT);
      }
      ++ends, ++column, lastOffset = -100;
      continue;
    }
    ASSERT_GE(k, -20);
    ASSERT_LE(k, 20);
    EXPECT_GT(k, lastOffset) << "entry " << n << ": top to bottom";
    lastOffset = k;
    // Offsets are relative to row 100, so k = -20 reads row 80 and k = 20 reads row 120.
    EXPECT_EQ(backdropTables().logoSample.colours[n], at(logo, column, k + 100)) << "entry " << n;
  }
  // One end for each column from 50 to 270: 270 - 50 + 1 = 221.
  EXPECT_EQ(ends, 221);
  EXPECT_EQ(backdropTables().logoSample.rowOffsets[LOGO_SAMPLE_CAPACITY], COLUMN_END)
      << "the last entry ends column 270";
}

TEST_F(BackdropTest, WaveTablesHoldTheirListedValues) {
  buildWaveTables();
  struct Case {
    int i;
    int16_t upper, lower;
  };
  // Whole-number points of both formulas, and the two crests held at 40.
  const Case cases[] = {{0, 17, 17},   {40, 13, 27},  {120, 27, 40}, {160, 36, 36},
                        {200, 40, 27}, {280, 27, 13}, {319, 17, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(backdropTables().upperWave[c.i], c.upper) << "backdropTables().upperWave[" << c.i << "]";
    EXPECT_EQ(backdropTables().lowerWave[c.i], c.lower) << "backdropTables().lowerWave[" << c.i << "]";
  }
  EXPECT_EQ(*std::min_element(backdropTables().upperWave, backdropTables().upperWave + 320), 13);
  EXPECT_EQ(*std::max_element(backdropTables().upperWave, backdropTables().upperWave + 320), 40);
  EXPECT_EQ(*std::min_element(backdropTables().lowerWave, backdropTables().lowerWave + 320), 13);
  EXPECT_EQ(*std::max_element(backdropTables().lowerWave, backdropTables().lowerWave + 320), 40);
}

TEST_F(BackdropTest, RowMapScalesOffsetsAroundRow70TruncatingTowardZero) {
  buildWaveTables();
  struct Case {
    int j, k;
    int16_t row;
  };
  // The row is 70 + j * k / 20 in integer arithmetic. For j 13 and k -19 that is -247 / 20 = -12,
  // so row 58; rounding down would give 57. For j 1 and k -19 the quotient is 0, so the row stays
  // 70.
  const Case cases[] = {{20, -20, 50}, {20, 20, 90}, {40, -20, 30}, {40, 20, 110}, {13, -19, 58},
                        {13, 19, 82},  {0, -20, 70}, {50, -20, 20}, {50, 20, 120}, {1, -19, 70}};
  for (const Case& c : cases) {
    // Adding 20 turns the offsets -20 to 20 into the indices 0 to 40.
    EXPECT_EQ(backdropTables().rowMap[c.j][c.k + 20], c.row) << "j " << c.j << " k " << c.k;
    EXPECT_EQ(backdropTables().rowMapBelow[c.j][c.k + 20], c.row + 1) << "j " << c.j << " k " << c.k;
  }
}

TEST_F(BackdropTest, DrawsEachHalfThroughItsOwnAmplitude) {
  const auto logo = prepareLogo();
  // Row(s) a logo row y lands on: at amplitude 20 unchanged, 30 rows up; above
  // 20 stretched (40: twice the height), with a second pixel just below.
  const auto rowsAt = [](int amplitude, int y) -> std::vector<int> {
    const int k = y - 100;
    if (amplitude == 20) return {y - 30};
    // At amplitude 40, logo row 80 (k = -20) lands on rows 30 and 31, and row 120 on 110 and 111.
    return {70 + amplitude * k / 20, 71 + amplitude * k / 20};
  };
  struct Case {
    int16_t upper, lower;
  };
  // 20 is the last amplitude with single pixels and 21 the first with doubled ones; the mixed pair
  // shows that neither half uses the other's amplitude.
  for (const Case c : {Case{20, 20}, Case{40, 40}, Case{20, 40}, Case{21, 21}}) {
    std::fill(backdropWave().upperAmp, backdropWave().upperAmp + 320, c.upper);
    std::fill(backdropWave().lowerAmp, backdropWave().lowerAmp + 320, c.lower);
    std::vector<uint8_t> expected(PAGE_BYTES, 0);
    // Going down the rows matters where doubled pixels overlap. At amplitude 21, k = 1 writes rows
    // 71 and 72 and k = 2 then writes 72 and 73, so the lower logo pixel wins row 72.
    for (int x = 50; x <= 270; ++x)
      for (int y = 80; y <= 120; ++y)
        if (at(logo, x, y) != 0)
          for (int row : rowsAt(y < 100 ? c.upper : c.lower, y)) expected[row * 320 + x] = at(logo, x, y);
    std::fill(back_.begin(), back_.end(), 0);
    drawBackdrop(noStep);
    EXPECT_TRUE(back_ == expected) << "upper " << c.upper << " lower " << c.lower;
  }
}

TEST_F(BackdropTest, FlyingObjectsMoveOnceBetweenTheTwoHalvesOfTheLogo) {
  const auto logo = prepareLogo();
  // Amplitude 20 keeps the logo unstretched and 30 rows up, which lets the check below find a logo
  // pixel by adding 30 to the row.
  std::fill(backdropWave().upperAmp, backdropWave().upperAmp + 320, 20);
  std::fill(backdropWave().lowerAmp, backdropWave().lowerAmp + 320, 20);
  // One object, a solid 24 x 24 block astride column 160 over the logo's rows.
  std::vector<uint8_t> glyph(SPRITE_BYTES, 0);
  // The block fills 24 columns of rows that are 30 bytes apart. Its colour 225 lies outside the
  // logo's 201 to 206, so the two cannot be confused.
  for (int v = 0; v < 24; ++v)
    for (int u = 0; u < 24; ++u) glyph[u + 30 * v] = 225;
  spriteBanks.GlyphSprites[0] = glyph.data();
  playState.objectCount = 1;
  playState.objects.kind[1] = 0;
  playState.objects.x[1] = 150;
  playState.objects.y[1] = 55;
  playState.objects.dx[1] = 1;

  std::fill(back_.begin(), back_.end(), 0);
  drawBackdrop(stepObjects);
  EXPECT_EQ(playState.objects.x[1], 151) << "stepObjects ran exactly once";
  int under = 0, over = 0;
  // The columns start at 150, not 151: the object is drawn at its old place before it moves.
  for (int x = 150; x < 174; ++x)
    for (int y = 55; y < 79; ++y) {
      const uint8_t logoPixel = at(logo, x, y + 30);
      if (logoPixel == 0) {
        EXPECT_EQ(at(back_, x, y), 225);
      } else if (x <= 160) {
        EXPECT_EQ(at(back_, x, y), 225) << x << "," << y << ": the left half lies under the objects";
        ++under;
      } else {
        EXPECT_EQ(at(back_, x, y), logoPixel) << x << "," << y << ": the right half lies over them";
        ++over;
      }
    }
  // Without these counts the test would also pass if the block met no logo pixel on one side of
  // the split.
  EXPECT_GT(under, 0);
  EXPECT_GT(over, 0);
}

TEST_F(BackdropTest, AdvanceShiftsTheWavesAndRotatesTheRowColours) {
  buildWaveTables();
  // 200 frames turn the row colours once round to their start, and 320 bring wavePhase back to 0.
  for (int frames : {1, 200, 320}) {
    initColours();
    resetBackdrop();
    for (int f = 0; f < frames; ++f) advanceBackdrop();
    // The upper wave runs right, fed at column 0; the lower runs left, fed at 319.
    for (int i = 0; i < 320; ++i) {
      // After 1 frame columns 0 and 1 both hold upperWave[0]; after 320 the table lies mirrored,
      // column 0 holding entry 319.
      const int16_t up =
          i < frames ? backdropTables().upperWave[frames - 1 - i] : backdropTables().upperWave[i - frames];
      const int fed = 320 - frames;
      // Columns from fed onward hold newly fed entries. After 1 frame that is column 319 with
      // lowerWave[0], while column 0 has moved on to lowerWave[1].
      const int16_t low = i >= fed ? backdropTables().lowerWave[i - fed] : backdropTables().lowerWave[i + frames];
      ASSERT_EQ(backdropWave().upperAmp[i], up) << frames << " frames, column " << i;
      ASSERT_EQ(backdropWave().lowerAmp[i], low) << frames << " frames, column " << i;
    }
    for (int i = 0; i < 200; ++i) ASSERT_EQ(rowColours.RowColourTable[i], (i + frames) % 200) << frames << " frames";
    EXPECT_EQ(backdropWave().wavePhase, frames % 320);
  }
}

TEST_F(BackdropTest, OutOfRangeStateNeverLeavesTheTables) {
  // The sample must be filled here, or the blank page expected at the end would prove nothing
  // about the amplitudes.
  prepareLogo();
  resetBackdrop();
  backdropWave().wavePhase = 4000;
  advanceBackdrop();
  EXPECT_LT(backdropWave().wavePhase, 320);
  // Amplitudes nobody should have written are skipped, not looked up.
  std::fill(backdropWave().upperAmp, backdropWave().upperAmp + 320, 999);
  std::fill(backdropWave().lowerAmp, backdropWave().lowerAmp + 320, -5);
  std::fill(back_.begin(), back_.end(), 0);
  drawBackdrop(noStep);
  EXPECT_TRUE(std::all_of(back_.begin(), back_.end(), [](uint8_t c) { return c == 0; }));
}

}  // namespace
