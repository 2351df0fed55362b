#include "make_pic/icons.h"

#include <algorithm>
#include <cstdint>
#include <png.h>
#include <vector>

#include "gfx/palette.h"

namespace art {
namespace {

struct Box {
  int left = SIZE, top = SIZE, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box drawnBox(const SpriteImage& s) {
  Box b;
  for (int v = 0; v < SIZE; ++v)
    for (int u = 0; u < SIZE; ++u)
      if (s.at(u, v)) {
        b.left = std::min(b.left, u);
        b.right = std::max(b.right, u);
        b.top = std::min(b.top, v);
        b.bottom = std::max(b.bottom, v);
      }
  return b;
}

// RGBA bytes of a palette entry; 0 is transparent.
void rgba(uint8_t entry, uint8_t* out) {
  uint8_t r = 0, g = 0, b = 0;
  if (entry == 0 || !plannedColour(entry, r, g, b)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  auto to8 = [](uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
  out[0] = to8(r);
  out[1] = to8(g);
  out[2] = to8(b);
  out[3] = 255;
}

// The sprite enlarged by a whole number into the middle of size x size.
std::vector<uint8_t> sharpIcon(const SpriteImage& s, int size) {
  std::vector<uint8_t> px(static_cast<std::size_t>(size) * size * 4, 0);
  Box b = drawnBox(s);
  if (b.right < 0) return px;
  int scale = std::max(1, (size - size / 16) / std::max(b.width(), b.height()));
  int x0 = (size - scale * b.width()) / 2, y0 = (size - scale * b.height()) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int u = (x - x0) / scale + b.left, v = (y - y0) / scale + b.top;
      if (x < x0 || y < y0 || u > b.right || v > b.bottom) continue;
      rgba(s.at(u, v), &px[(static_cast<std::size_t>(y) * size + x) * 4]);
    }
  return px;
}

// Half the size, each pixel the average of four (weighted by their cover),
// for sizes too small to hold the sprite whole.
std::vector<uint8_t> halved(const std::vector<uint8_t>& big, int size) {
  int half = size / 2;
  std::vector<uint8_t> px(static_cast<std::size_t>(half) * half * 4, 0);
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const uint8_t* p = &big[(static_cast<std::size_t>(2 * y + k / 2) * size + 2 * x + k % 2) * 4];
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
        sum[3] += p[3];
      }
      uint8_t* out = &px[(static_cast<std::size_t>(y) * half + x) * 4];
      if (sum[3] == 0) continue;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / sum[3]);
      out[3] = static_cast<uint8_t>(sum[3] / 4);
    }
  return px;
}

}  // namespace

bool writeIcon(const std::string& path, const SpriteImage& sprite, int size) {
  std::vector<uint8_t> px = size < SIZE ? halved(sharpIcon(sprite, 2 * size), 2 * size) : sharpIcon(sprite, size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

}  // namespace art
