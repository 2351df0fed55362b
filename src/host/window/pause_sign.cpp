/*
 * Dims a picture in place and draws a framed word in its middle, with letters from TEXT_FONT.
 * Pixels lie row by row, width to a row; a picture too small for the sign is only dimmed.
 */
#include "host/window/pause_sign.h"

#include <algorithm>
#include <cstring>

#include "host/pc/machine.h"

namespace host {

namespace {

constexpr char WORD[] = "paused";
constexpr uint32_t FRAME = 0xFFFFFF, INSIDE = 0x202040, LETTERS = 0xFFFFFF;

}  // namespace

void drawPauseSign(std::vector<uint32_t>& rgb, int width, int height) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height) return;
  // The masks drop bits shifted in from the neighbouring component: 0xFF becomes 63 + 31 = 94.
  for (uint32_t& p : rgb) p = (p >> 2 & 0x3F3F3F) + (p >> 3 & 0x1F1F1F);  // 3/8 of each component
  const int zoom = width >= 640 ? 2 : 1;
  const int letters = static_cast<int>(std::strlen(WORD));
  const int pad = 4 * zoom;
  // At width 640 the zoom is 2 and the sign 6 * 16 + 16 = 112 by 48 pixels.
  const int signW = letters * 8 * zoom + 2 * pad, signH = 16 * zoom + 2 * pad;
  if (signW > width || signH > height) return;
  const int left = (width - signW) / 2, top = (height - signH) / 2;
  for (int y = 0; y < signH; ++y)
    for (int x = 0; x < signW; ++x) {
      const bool edge = x < zoom || y < zoom || x >= signW - zoom || y >= signH - zoom;
      rgb[static_cast<size_t>(top + y) * width + left + x] = edge ? FRAME : INSIDE;
    }
  for (int i = 0; i < letters; ++i) {
    const uint8_t* glyph = TEXT_FONT[static_cast<uint8_t>(WORD[i])];
    for (int y = 0; y < 16 * zoom; ++y)
      for (int x = 0; x < 8 * zoom; ++x)
        if (glyph[y / zoom] & (0x80 >> (x / zoom)))
          rgb[static_cast<size_t>(top + pad + y) * width + left + pad + i * 8 * zoom + x] = LETTERS;
  }
}

}  // namespace host
