// The lowest drawing layer: video modes, the two pages, pixel access, fills,
// copies, the palette, the retrace, and the frame, ramp and disc primitives.
#pragma once

#include <cstdint>

#include "host/pc/host.h"

// A 320 x 200 picture of palette indices; pixel (x, y) is byte y * 320 + x.
using Page = uint8_t*;

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int PAGE_BYTES = 64000;

// The rectangle a drawing may paint, edges included; pixels outside it are left alone.
struct ClipBox {
  int16_t left, top, right, bottom;
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr ClipBox WHOLE_SCREEN = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
// The playfield inside its frame (the frame runs one pixel outside it). The
// hero and the objects are cut to it; the sky bars span it.
constexpr ClipBox PLAYFIELD = {20, 15, 299, 174};

extern Page BackBuffer;
extern uint16_t rowOffset[200];

// The byte a pixel address reaches, or -1 when it lies outside the page.
// Addressing goes through the row table as the hardware did, so an x past
// 319 on a row reaches the next row (and a negative x the row before) as long
// as the byte is still inside the page. A row outside 0..199 has no table
// entry and reaches nothing; neither does a byte before or after the page.
inline int32_t pixelOffset(int16_t x, int16_t y) {
  if (y < 0 || y >= SCREEN_HEIGHT) return -1;
  const int32_t offset = static_cast<int32_t>(rowOffset[y]) + x;
  if (offset < 0 || offset >= PAGE_BYTES) return -1;
  return offset;
}

// A write outside the page is ignored.
inline void putPixel(int16_t x, int16_t y, uint8_t colour, Page page) {
  const int32_t offset = pixelOffset(x, y);
  if (offset < 0 || page == nullptr) return;
  page[offset] = colour;
}

// A read outside the page gives colour 0.
inline uint8_t getPixel(int16_t x, int16_t y, Page page) {
  const int32_t offset = pixelOffset(x, y);
  if (offset < 0 || page == nullptr) return 0;
  return page[offset];
}

// The part of a box of the given size at (x, y) that clip holds, as ranges
// first..last (exclusive) of its own columns and rows; empty ranges when
// nothing of it is held. Wide arithmetic, so no position overflows.
struct ClippedBox {
  int firstColumn, lastColumn, firstRow, lastRow;
  bool empty() const { return firstColumn >= lastColumn || firstRow >= lastRow; }
};
ClippedBox clipBox(int64_t x, int64_t y, int columns, int rows, const ClipBox& clip);

void buildRowTable();
void setGraphicsMode();
void setTextMode();
void waitRetrace();
void clearPage(uint8_t colour, Page page);
void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void getPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void allocBackBuffer();
void copyPage(const uint8_t* source, Page destination);
void drawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Page page);
void paintRampPage();
void stampDisc(int16_t x, int16_t y, int16_t size, uint8_t colour);
void fillSpan(int16_t x, int16_t y, int16_t count, uint8_t colour, Page page);
// Spans from x, count wide, on rows top..bottom, row y in palette entry
// y + shift: a stretch of the background ramp (shifted by 29 on the raised
// panels, so they stand out from the ramp around them).
void fillRampRows(int16_t x, int16_t top, int16_t bottom, int16_t count, int shift, Page page);
