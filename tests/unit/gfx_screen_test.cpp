// Pixel addressing, fills, copies, the frame, the ramp page and the discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

// A page with guard bytes on both sides, to see that nothing writes past it.
class GuardedPage {
 public:
  static constexpr std::size_t GUARD = 70000;
  static constexpr uint8_t GUARD_BYTE = 0xA5;

  explicit GuardedPage(uint8_t fill) : bytes_(PAGE_BYTES + 2 * GUARD, GUARD_BYTE) {
    std::memset(page(), fill, PAGE_BYTES);
  }
  Page page() { return bytes_.data() + GUARD; }
  bool guardsIntact() const {
    auto intact = [](auto first, auto last) {
      return std::all_of(first, last, [](uint8_t b) { return b == GUARD_BYTE; });
    };
    return intact(bytes_.begin(), bytes_.begin() + GUARD) && intact(bytes_.end() - GUARD, bytes_.end());
  }
  int count(uint8_t colour) { return static_cast<int>(std::count(page(), page() + PAGE_BYTES, colour)); }

 private:
  std::vector<uint8_t> bytes_;
};

void ensureBackBuffer() {
  if (BackBuffer == nullptr) allocBackBuffer();
  ASSERT_NE(BackBuffer, nullptr);
}

TEST(GfxScreen, ModesSwitchTheDisplay) {
  setGraphicsMode();
  EXPECT_EQ(hostVideoMode(), VIDEO_MODE_GRAPHICS);
  setTextMode();
  EXPECT_EQ(hostVideoMode(), VIDEO_MODE_TEXT);
  setGraphicsMode();
}

TEST(GfxScreen, RowTableAddressingRunsOnIntoNeighbouringRows) {
  GuardedPage p(0);
  putPixel(320, 0, 7, p.page());  // past the end of row 0: first pixel of row 1
  putPixel(-1, 2, 8, p.page());   // before the start of row 2: last pixel of row 1
  putPixel(319, 199, 9, p.page());
  EXPECT_EQ(p.page()[320], 7);
  EXPECT_EQ(p.page()[639], 8);
  EXPECT_EQ(p.page()[63999], 9);
  EXPECT_EQ(getPixel(0, 1, p.page()), 7);
  EXPECT_EQ(getPixel(640, 0, p.page()), 0);
  EXPECT_EQ(getPixel(-1, 2, p.page()), 8);
}

TEST(GfxScreen, PixelsOutsideThePageAreIgnoredAndReadAsZero) {
  GuardedPage p(3);
  const int16_t outside[][2] = {{0, -1},      {0, 200},    {-1, 0},      {320, 199},
                                {32767, 199}, {-32768, 0}, {100, 32767}, {100, -32768}};
  for (const auto& xy : outside) {
    putPixel(xy[0], xy[1], 200, p.page());
    EXPECT_EQ(getPixel(xy[0], xy[1], p.page()), 0) << xy[0] << "," << xy[1];
  }
  EXPECT_TRUE(p.guardsIntact());
  EXPECT_EQ(p.count(3), PAGE_BYTES);
}

TEST(GfxScreen, FillSpanStaysInsideThePage) {
  struct Case {
    int16_t x, y, count;
    int first, filled;  // first byte filled and how many
  };
  const Case cases[] = {
      {25, 20, 270, 20 * 320 + 25, 270},
      {300, 5, 40, 5 * 320 + 300, 40},  // runs on into row 6
      {310, 199, 100, 63990, 10},       // cut at the end of the page
      {-10, 0, 15, 0, 5},               // cut at the start
      {0, -1, 330, 0, 10},              // starts a row before the page
      {0, -300, 32767, 0, 0},           // wholly before the page
      {10, 10, 0, 0, 0},
      {10, 10, -5, 0, 0},
  };
  for (const Case& c : cases) {
    GuardedPage p(0);
    fillSpan(c.x, c.y, c.count, 77, p.page());
    EXPECT_TRUE(p.guardsIntact());
    EXPECT_EQ(p.count(77), c.filled) << c.x << "," << c.y << "," << c.count;
    if (c.filled > 0) {
      EXPECT_EQ(p.page()[c.first], 77);
      EXPECT_EQ(p.page()[c.first + c.filled - 1], 77);
    }
  }
}

TEST(GfxScreen, ClearAndCopyWholePages) {
  ensureBackBuffer();
  clearPage(42, BackBuffer);
  EXPECT_TRUE(std::all_of(BackBuffer, BackBuffer + PAGE_BYTES, [](uint8_t b) { return b == 42; }));

  for (int i = 0; i < PAGE_BYTES; ++i) VIDEO_PAGE[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::vector<uint8_t> before(VIDEO_PAGE, VIDEO_PAGE + PAGE_BYTES);
  copyPage(VIDEO_PAGE, BackBuffer);
  copyPage(BackBuffer, VIDEO_PAGE);
  copyPage(VIDEO_PAGE, VIDEO_PAGE);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), VIDEO_PAGE));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer));
}

TEST(GfxScreen, RampPageGivesRowColours) {
  ensureBackBuffer();
  clearPage(255, BackBuffer);
  paintRampPage();
  for (int16_t y = 0; y < 200; ++y)
    for (int16_t x = 0; x < 320; ++x) ASSERT_EQ(getPixel(x, y, BackBuffer), y) << x << "," << y;
}

TEST(GfxScreen, FrameRecoloursByDistanceFrom149) {
  struct Case {
    uint8_t before, once, twice;
  };
  const Case cases[] = {{49, 100, 49}, {199, 50, 99}, {220, 71, 78}, {149, 0, 149},
                        {0, 149, 0},   {150, 1, 148}, {255, 106, 43}};
  for (const Case& c : cases) {
    GuardedPage p(c.before);
    drawFrame(10, 10, 12, 12, p.page());
    EXPECT_EQ(getPixel(10, 10, p.page()), c.once) << int(c.before);
    EXPECT_EQ(getPixel(11, 11, p.page()), c.before) << "the inside stays";
    drawFrame(10, 10, 12, 12, p.page());
    EXPECT_EQ(getPixel(12, 12, p.page()), c.twice) << int(c.before);
  }
}

TEST(GfxScreen, FrameEdgesAndDegenerateRectangles) {
  // On colour 150 a pixel recoloured once reads 1 and twice reads 148.
  struct Case {
    int16_t x1, y1, x2, y2;
    int once, twice;
  };
  const Case cases[] = {
      {10, 10, 20, 15, 2 * 11 + 2 * 4, 0},  // corners belong to top and bottom only
      {10, 10, 20, 10, 0, 11},              // y1 = y2: the row twice, no sides
      {10, 10, 20, 11, 22, 0},              // y2 = y1 + 1: no side pixels
      {20, 10, 10, 15, 8, 0},               // x1 > x2: sides only
      {10, 10, 10, 15, 2, 4},               // x1 = x2: the column twice between the ends
      {10, 15, 20, 10, 22, 0},              // y1 > y2: top and bottom, no sides
  };
  for (const Case& c : cases) {
    GuardedPage p(150);
    drawFrame(c.x1, c.y1, c.x2, c.y2, p.page());
    EXPECT_EQ(p.count(1), c.once) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(p.count(148), c.twice) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
  }
  GuardedPage p(150);
  drawFrame(10, 10, 20, 15, p.page());
  EXPECT_EQ(getPixel(10, 10, p.page()), 1);
  EXPECT_EQ(getPixel(20, 15, p.page()), 1);
  EXPECT_EQ(getPixel(10, 12, p.page()), 1);
  EXPECT_EQ(getPixel(20, 12, p.page()), 1);
  EXPECT_EQ(getPixel(15, 12, p.page()), 150);
}

TEST(GfxScreen, FrameFarOutsideThePageTouchesNothing) {
  GuardedPage p(150);
  drawFrame(-32768, -32768, 32767, 32767, p.page());
  EXPECT_TRUE(p.guardsIntact());
}

TEST(GfxScreen, DiscsHaveTheirProfileShapes) {
  struct Case {
    int16_t size;
    std::vector<int> rowWidths;
  };
  const Case cases[] = {
      {-2, {1}},
      {0, {1}},
      {1, {3, 3, 3}},
      {2, {3, 5, 5, 5, 3}},
      {3, {3, 5, 7, 7, 7, 5, 3}},
      {4, {5, 7, 9, 9, 9, 9, 9, 7, 5}},
      {5, {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5}},
      {9, {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5}},  // no larger profile: drawn as size 5
  };
  ensureBackBuffer();
  for (const Case& c : cases) {
    clearPage(0, BackBuffer);
    stampDisc(100, 100, c.size, 9);
    const int radius = static_cast<int>(c.rowWidths.size()) / 2;
    int total = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
      const int width = c.rowWidths[dy + radius];
      for (int dx = -8; dx <= 8; ++dx) {
        const bool inside = 2 * std::abs(dx) < width;
        EXPECT_EQ(getPixel(100 + dx, 100 + dy, BackBuffer), inside ? 9 : 0)
            << "size " << c.size << " at " << dx << "," << dy;
      }
      total += width;
    }
    EXPECT_EQ(static_cast<int>(std::count(BackBuffer, BackBuffer + PAGE_BYTES, 9)), total) << "size " << c.size;
  }
}

}  // namespace
