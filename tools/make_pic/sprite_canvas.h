// A 30 x 30 sprite being drawn, and the few shape operations the art is made of.
//
// Shapes are given as signed distance functions in pixel units (negative
// inside), sampled at pixel centres, so that the hero's parts can move by
// fractions of a pixel from one animation frame to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/colours.h"

namespace art {

constexpr int SIZE = 30;

// The colours the art is drawn in: the hero's five (by short names here) and
// the glyphs' six, as the palette's plan names them.
constexpr uint8_t BLACK = HERO_BLACK, BROWN = HERO_BROWN, TEAL = HERO_TEAL, WHITE = HERO_WHITE, SKIN = HERO_SKIN;

// A sprite: SIZE x SIZE pixels, or the same drawing sampled finer on a canvas
// of `side` pixels (for the icons), the shapes' units staying a sprite's
// pixels.
struct SpriteImage {
  int side = SIZE;
  std::vector<uint8_t> px = std::vector<uint8_t>(SIZE * SIZE);

  SpriteImage() = default;
  explicit SpriteImage(int canvas) : side(canvas), px(static_cast<std::size_t>(canvas) * canvas) {}

  // Canvas pixels a sprite's pixel spans.
  float scale() const { return static_cast<float>(side) / SIZE; }
  uint8_t at(int u, int v) const {
    return (u < 0 || v < 0 || u >= side || v >= side) ? 0 : px[static_cast<std::size_t>(u + side * v)];
  }
  void set(int u, int v, uint8_t c) {
    if (u >= 0 && v >= 0 && u < side && v < side) px[static_cast<std::size_t>(u + side * v)] = c;
  }
};

// Distance from the point (x, y) to the shape; below 0 inside.
using Shape = std::function<float(float x, float y)>;

Shape disc(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
// A stroke of radius r along the segment from (x0, y0) to (x1, y1).
Shape capsule(float x0, float y0, float x1, float y1, float r);
// The points on the right-hand side of the line from (x0, y0) to (x1, y1) as
// seen on the screen: for a line drawn to the right, the points below it.
Shape halfPlane(float x0, float y0, float x1, float y1);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);

// Fills the shape with colour; with outlined, a one-pixel black rim is laid
// around it first, so that the part stands apart from what lies behind it.
void paint(SpriteImage& img, const Shape& shape, uint8_t colour, bool outlined);
// Fills the shape only over pixels that are already drawn in colour `over`.
void paintOver(SpriteImage& img, const Shape& shape, uint8_t colour, uint8_t over);
// Closes the figure: every transparent pixel next to a drawn one (sideways or
// up and down; on a finer canvas, within a sprite's pixel) becomes black.
void closeOutline(SpriteImage& img);

}  // namespace art
