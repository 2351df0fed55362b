/*
 * Builds shapes as distance functions and rasterises them into a sprite's colour indices. Each
 * builder returns a closure holding its own copies of the numbers or operand shapes, so shapes
 * nest freely, and nothing is computed until a paint call samples them. Painting overwrites what
 * is there, so the order of calls decides which part lies in front.
 */
#include "make_pic/sprite_canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

Shape disc(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape ellipse(float cx, float cy, float rx, float ry) {
  // Scaled distance: exact on the axes, close enough elsewhere at this size.
  return [=](float x, float y) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
  };
}

Shape capsule(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    float vx = x1 - x0, vy = y1 - y0;
    float len2 = vx * vx + vy * vy;
    // A segment of no length would divide by zero; t = 0 makes it a disc round (x0, y0).
    float t = len2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(x - (x0 + t * vx), y - (y0 + t * vy)) - r;
  };
}

// The two points must differ, since len divides. From (0, 0) to (10, 0), the point (5, 3) gives
// -30 / 10 = -3: inside, below the line.
Shape halfPlane(float x0, float y0, float x1, float y1) {
  return [=](float x, float y) {
    float vx = x1 - x0, vy = y1 - y0;
    float len = std::hypot(vx, vy);
    // Cross product, y growing downwards: negative on the right of the direction
    // of travel as seen on the screen.
    return ((x - x0) * vy - (y - y0) * vx) / len;
  };
}

Shape unite(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

void paint(SpriteImage& img, const Shape& shape, uint8_t colour, bool outlined) {
  const float k = img.scale();
  for (int v = 0; v < img.side; ++v)
    for (int u = 0; u < img.side; ++u) {
      float d = shape((u + 0.5f) / k, (v + 0.5f) / k);
      // The rim is measured in sprite pixels, so at side 60 it is about two canvas pixels wide.
      if (d < 0)
        img.set(u, v, colour);
      else if (outlined && d < 1.0f)
        img.set(u, v, BLACK);
    }
}

void paintOver(SpriteImage& img, const Shape& shape, uint8_t colour, uint8_t over) {
  const float k = img.scale();
  for (int v = 0; v < img.side; ++v)
    for (int u = 0; u < img.side; ++u)
      if (img.at(u, v) == over && shape((u + 0.5f) / k, (v + 0.5f) / k) < 0) img.set(u, v, colour);
}

void closeOutline(SpriteImage& img) {
  const SpriteImage before = img;
  // Side 30 gives 1, side 64 gives 2 and side 256 gives 9.
  const int reach = std::max(1, static_cast<int>(std::lround(img.scale())));
  // Black does not count, so an existing outline is not thickened.
  auto coloured = [&](int a, int b) {
    uint8_t c = before.at(a, b);
    return c != 0 && c != BLACK;
  };
  for (int v = 0; v < img.side; ++v)
    for (int u = 0; u < img.side; ++u) {
      if (before.at(u, v) != 0) continue;
      bool near = false;
      // Searches a diamond, |du| + |dv| <= reach; at reach 1 diagonal neighbours are left out.
      for (int dv = -reach; dv <= reach && !near; ++dv)
        for (int du = -reach + std::abs(dv); du <= reach - std::abs(dv) && !near; ++du)
          near = (du != 0 || dv != 0) && coloured(u + du, v + dv);
      if (near) img.set(u, v, BLACK);
    }
}

}  // namespace art
