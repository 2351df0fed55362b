// The lowest drawing layer: video modes, the two pages, pixel access, fills,
// copies, the palette, the retrace, and the frame, ramp and disc primitives.
#include "gfx/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Page BackBuffer = nullptr;
uint16_t rowOffset[200];

void buildRowTable() {
  for (int y = 0; y < SCREEN_HEIGHT; ++y) rowOffset[y] = static_cast<uint16_t>(y * SCREEN_WIDTH);
}

namespace {

// The row table is the graphics module's start-up step: it is filled before
// the main program's first statement, so pixel access works from the start.
struct RowTableStartup {
  RowTableStartup() { buildRowTable(); }
} rowTableStartup;

}  // namespace

void setGraphicsMode() { hostSetVideoMode(VIDEO_MODE_GRAPHICS); }

void setTextMode() { hostSetVideoMode(VIDEO_MODE_TEXT); }

void waitRetrace() { hostWaitRetrace(); }

void clearPage(uint8_t colour, Page page) {
  if (page == nullptr) return;
  std::memset(page, colour, PAGE_BYTES);
}

ClippedBox clipBox(int64_t x, int64_t y, int columns, int rows, const ClipBox& clip) {
  auto range = [](int64_t at, int size, int16_t low, int16_t high, int& first, int& last) {
    first = static_cast<int>(std::clamp<int64_t>(low - at, 0, size > 0 ? size : 0));
    last = static_cast<int>(std::clamp<int64_t>(high - at + 1, first, size > 0 ? size : 0));
  };
  ClippedBox box{};
  range(x, columns, clip.left, clip.right, box.firstColumn, box.lastColumn);
  range(y, rows, clip.top, clip.bottom, box.firstRow, box.lastRow);
  return box;
}

void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) { hostSetDac(index, red, green, blue); }

void getPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  hostGetDac(index, red, green, blue);
}

void allocBackBuffer() { BackBuffer = static_cast<Page>(hostGetMem(PAGE_BYTES, "allocBackBuffer")); }

// The pages never overlap in part: a copy onto itself is left alone, any
// other copy moves the whole 64000 bytes from the first byte upwards.
void copyPage(const uint8_t* source, Page destination) {
  if (source == nullptr || destination == nullptr || source == destination) return;
  std::memcpy(destination, source, PAGE_BYTES);
}

namespace {

// The frame's colour rule: v becomes |149 - v|, so the ramp's brightness b
// turns into 49 - b and the outline shows inverted against what lies under it.
void recolour(int16_t x, int16_t y, Page page) {
  const int v = getPixel(x, y, page);
  putPixel(x, y, static_cast<uint8_t>(std::abs(149 - v)), page);
}

}  // namespace

void drawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Page page) {
  // Loop counters are wider than the coordinates so that an edge ending at
  // 32767 still terminates; the corners belong to the top and bottom edges.
  for (int x = x1; x <= x2; ++x) recolour(static_cast<int16_t>(x), y1, page);
  for (int x = x1; x <= x2; ++x) recolour(static_cast<int16_t>(x), y2, page);
  for (int y = y1 + 1; y <= y2 - 1; ++y) recolour(x1, static_cast<int16_t>(y), page);
  for (int y = y1 + 1; y <= y2 - 1; ++y) recolour(x2, static_cast<int16_t>(y), page);
}

void paintRampPage() {
  if (BackBuffer == nullptr) return;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) std::memset(BackBuffer + y * SCREEN_WIDTH, y, SCREEN_WIDTH);
}

void stampDisc(int16_t x, int16_t y, int16_t size, uint8_t colour) {
  // Profile digit i is how far the disc reaches along the row (or column) i
  // pixels from the centre. There are profiles for sizes 1..5 only; a larger
  // size is drawn as the largest disc, so nothing is read past a profile.
  static constexpr const char* PROFILES[5] = {"1", "21", "321", "4432", "55432"};
  auto plot = [&](int px, int py) { putPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), colour, BackBuffer); };
  plot(x, y);
  if (size <= 0) return;
  const int rings = size > 5 ? 5 : size;
  const char* profile = PROFILES[rings - 1];
  for (int i = 1; i <= rings; ++i) {
    const int reach = profile[i - 1] - '0';
    for (int j = 0; j <= reach; ++j) {
      plot(x - i, y - j);
      plot(x + i, y - j);
      plot(x - i, y + j);
      plot(x + i, y + j);
      plot(x - j, y - i);
      plot(x + j, y - i);
      plot(x - j, y + i);
      plot(x + j, y + i);
    }
  }
}

// The span starts at byte y * 320 + x, computed directly; the part of it that
// falls outside the page is left out, and a count of 0 or less fills nothing.
void fillSpan(int16_t x, int16_t y, int16_t count, uint8_t colour, Page page) {
  if (page == nullptr || count <= 0) return;
  int32_t start = static_cast<int32_t>(y) * SCREEN_WIDTH + x;
  int32_t end = start + count;
  if (start < 0) start = 0;
  if (end > PAGE_BYTES) end = PAGE_BYTES;
  if (start >= end) return;
  std::memset(page + start, colour, static_cast<std::size_t>(end - start));
}

void fillRampRows(int16_t x, int16_t top, int16_t bottom, int16_t count, int shift, Page page) {
  for (int y = top; y <= bottom; ++y)
    fillSpan(x, static_cast<int16_t>(y), count, static_cast<uint8_t>(y + shift), page);
}
