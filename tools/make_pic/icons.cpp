#include "make_pic/icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <png.h>
#include <vector>

#include "gfx/palette.h"
#include "make_pic/hero.h"

namespace art {
namespace {

// The icons show the hero standing: frame 12 of walking down.
constexpr int STANDING = 12;

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box drawnBox(const SpriteImage& s) {
  Box b;
  for (int v = 0; v < s.side; ++v)
    for (int u = 0; u < s.side; ++u)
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

// The hero standing with the figure `height` pixels tall: the sprite's shapes
// sampled on the canvas that gives that height.
SpriteImage sampled(int height) {
  const int spriteHeight = drawnBox(drawHeroDown(STANDING)).height();
  int canvas = static_cast<int>(std::lround(static_cast<double>(SIZE) * height / spriteHeight));
  SpriteImage best = drawHeroDown(STANDING, canvas);
  // Rounding of the shapes' edges may miss by a pixel; the nearest canvas
  // that meets the height wins.
  for (int step : {1, -1, 2, -2}) {
    if (drawnBox(best).height() == height) break;
    SpriteImage other = drawHeroDown(STANDING, canvas + step);
    if (std::abs(drawnBox(other).height() - height) < std::abs(drawnBox(best).height() - height)) best = other;
  }
  return best;
}

// The 16-pixel icon, drawn for its size: at half the sprite's scale its
// shapes lose the face, so this keeps the big head, the sleepy eyes looking
// aside, the ears, the tuft and the colours of his clothes.
constexpr const char* SMALL_FIGURE[] = {
    "....kkkkhk..",  //
    "..khhhhhhk..",  //
    ".khhhhhhhhk.",  //
    ".khkksskksk.",  // the fringe and the heavy lids
    "ksswpsswpssk",  // the eyes and the ears
    ".kssssssssk.",  //
    ".kssssskssk.",  // a lopsided smile
    "..kssssssk..",  //
    ".kwwwkkwwwk.",  // the collar
    ".kskwwwwksk.",  // the arms beside the shirt
    ".kskwwwwksk.",  //
    "..kkttttkk..",  // the trousers
    "...ktkktk...",  //
    "..kbbkkbbk..",  // the shoes
    "..kkk..kkk..",  //
};

SpriteImage smallFigure() {
  SpriteImage img(16);
  for (int v = 0; v < static_cast<int>(std::size(SMALL_FIGURE)); ++v)
    for (int u = 0; SMALL_FIGURE[v][u]; ++u) {
      const char c = SMALL_FIGURE[v][u];
      const uint8_t colour = c == 'k' || c == 'p'   ? BLACK
                             : c == 'h' || c == 'b' ? BROWN
                             : c == 's'             ? SKIN
                             : c == 'w'             ? WHITE
                             : c == 't'             ? TEAL
                                                    : 0;
      img.set(u, v, colour);
    }
  return img;
}

// The figure for an icon of `size`.
SpriteImage figure(int size) {
  if (size == 32) return drawHeroDown(STANDING);
  if (size == 16) return smallFigure();
  return sampled(iconFigureHeight(size));
}

// The figure's drawn box in the middle of size x size, RGBA.
std::vector<uint8_t> iconPixels(int size) {
  std::vector<uint8_t> px(static_cast<std::size_t>(size) * size * 4, 0);
  const SpriteImage s = figure(size);
  const Box b = drawnBox(s);
  if (b.right < 0) return px;
  const int x0 = (size - b.width()) / 2, y0 = (size - b.height()) / 2;
  for (int v = b.top; v <= b.bottom; ++v)
    for (int u = b.left; u <= b.right; ++u) {
      const int x = x0 + u - b.left, y = y0 + v - b.top;
      if (x >= 0 && y >= 0 && x < size && y < size) rgba(s.at(u, v), &px[(static_cast<std::size_t>(y) * size + x) * 4]);
    }
  return px;
}

}  // namespace

int iconFigureHeight(int size) { return static_cast<int>(std::lround(size * 29.0 / 32.0)); }

bool writeIcon(const std::string& path, int size) {
  std::vector<uint8_t> px = iconPixels(size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

bool writeSvgIcon(const std::string& path) {
  // The 32-pixel icon's squares, a run of one colour in a row one rectangle.
  constexpr int GRID = 32;
  const std::vector<uint8_t> px = iconPixels(GRID);
  std::ofstream out(path, std::ios::trunc);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << GRID << "\" height=\"" << GRID << "\" viewBox=\"0 0 "
      << GRID << " " << GRID << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID;) {
      const uint8_t* p = &px[(static_cast<std::size_t>(y) * GRID + x) * 4];
      int run = 1;
      while (x + run < GRID && std::equal(p, p + 4, &px[(static_cast<std::size_t>(y) * GRID + x + run) * 4])) ++run;
      if (p[3] != 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", p[0], p[1], p[2]);
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\"" << colour
            << "\"/>\n";
      }
      x += run;
    }
  out << "</svg>\n";
  return static_cast<bool>(out);
}

}  // namespace art
