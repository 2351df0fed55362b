// The glyphs are drawn as strokes of a round pen along a skeleton of lines and
// arcs, then shaded as if embossed: lit from the top left, with a dark outline
// so that they read over the moving background.
//
// The letter body spans columns 1..19 and rows 2..21, the outline columns 0..20
// and rows 1..22. Big text sets the glyphs 20 pixels apart, so a letter's
// outline column 20 falls on the next letter's outline column 0 and neighbouring
// letters meet without covering each other's strokes. Narrow signs are centred.
// The top and bottom rows stay empty: the score is drawn from row 175, which
// the playfield's frame repaints every frame, and the status bar is cleared
// only down to row 198, so a glyph row 0 or 23 would be cut or left behind.
#include "make_pic/glyphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace art {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Skeleton coordinates: u across 0..1, v down 0..1, both mapped onto the span
// the pen's centre may take so that the stroke stays inside the letter body.
struct Point {
  float u, v;
};

struct Segment {
  Point a, b;
  float radius;  // 0: the glyph's pen
};

struct GlyphPlan {
  std::vector<Segment> strokes;
  std::vector<std::vector<Point>> fills;  // closed polygons, filled
  float pen = 2.35f;                      // radius in pixels
  float left = 0.0f, right = 1.0f;        // the part of the width the skeleton uses
};

class Plan {
 public:
  explicit Plan(GlyphPlan& g) : g_(g) {}
  Plan& line(std::initializer_list<Point> pts) {
    const Point* prev = nullptr;
    for (const Point& p : pts) {
      if (prev) g_.strokes.push_back({*prev, p, 0});
      prev = &p;
    }
    return *this;
  }
  // An elliptic arc from angle a0 to a1 in degrees; 0 points right, 90 down.
  Plan& arc(float cu, float cv, float ru, float rv, float a0, float a1) {
    int steps = std::max(4, static_cast<int>(std::fabs(a1 - a0) / 10.0f));
    Point prev{cu + ru * std::cos(a0 * PI / 180), cv + rv * std::sin(a0 * PI / 180)};
    for (int i = 1; i <= steps; ++i) {
      float a = (a0 + (a1 - a0) * i / steps) * PI / 180;
      Point p{cu + ru * std::cos(a), cv + rv * std::sin(a)};
      g_.strokes.push_back({prev, p, 0});
      prev = p;
    }
    return *this;
  }
  Plan& dot(float u, float v, float radius) {
    g_.strokes.push_back({{u, v}, {u, v}, radius});
    return *this;
  }
  Plan& fill(std::vector<Point> polygon) {
    g_.fills.push_back(std::move(polygon));
    return *this;
  }
  Plan& pen(float radius) {
    g_.pen = radius;
    return *this;
  }
  Plan& width(float left, float right) {
    g_.left = left;
    g_.right = right;
    return *this;
  }

 private:
  GlyphPlan& g_;
};

GlyphPlan planFor(int index) {
  GlyphPlan g;
  Plan p(g);
  switch (index) {
    case 0:  // A
      p.line({{0, 1}, {0.5f, 0}, {1, 1}}).line({{0.2f, 0.66f}, {0.8f, 0.66f}});
      break;
    case 1:  // B
      p.line({{0, 1}, {0, 0}, {0.6f, 0}}).arc(0.6f, 0.235f, 0.34f, 0.235f, -90, 90);
      p.line({{0.6f, 0.47f}, {0, 0.47f}}).line({{0.6f, 0.47f}, {0.64f, 0.47f}});
      p.arc(0.64f, 0.735f, 0.36f, 0.265f, -90, 90).line({{0.64f, 1}, {0, 1}});
      break;
    case 2:  // C
      p.arc(0.52f, 0.5f, 0.52f, 0.5f, -42, -318);
      break;
    case 3:  // D
      p.line({{0.4f, 0}, {0, 0}, {0, 1}, {0.4f, 1}}).arc(0.4f, 0.5f, 0.6f, 0.5f, 90, -90);
      break;
    case 4:  // E
      p.line({{1, 0}, {0, 0}, {0, 1}, {1, 1}}).line({{0, 0.48f}, {0.75f, 0.48f}});
      break;
    case 5:  // F
      p.line({{1, 0}, {0, 0}, {0, 1}}).line({{0, 0.48f}, {0.75f, 0.48f}});
      break;
    case 6:  // G
      p.arc(0.52f, 0.5f, 0.52f, 0.5f, -40, -355).line({{1, 0.56f}, {0.56f, 0.56f}});
      break;
    case 7:  // H
      p.line({{0, 0}, {0, 1}}).line({{1, 0}, {1, 1}}).line({{0, 0.5f}, {1, 0.5f}});
      break;
    case 8:  // I
      p.width(0.15f, 0.85f).line({{0, 0}, {1, 0}}).line({{0, 1}, {1, 1}});
      p.line({{0.5f, 0}, {0.5f, 1}});
      break;
    case 9:  // J
      p.line({{0.3f, 0}, {1, 0}, {1, 0.66f}}).arc(0.5f, 0.66f, 0.5f, 0.34f, 0, 180);
      break;
    case 10:  // K
      p.line({{0, 0}, {0, 1}}).line({{1, 0}, {0.05f, 0.6f}}).line({{0.32f, 0.43f}, {1, 1}});
      break;
    case 11:  // L
      p.line({{0, 0}, {0, 1}, {1, 1}});
      break;
    case 12:  // M
      p.pen(2.0f).line({{0, 1}, {0, 0}, {0.5f, 0.62f}, {1, 0}, {1, 1}});
      break;
    case 13:  // N
      p.line({{0, 1}, {0, 0}, {1, 1}, {1, 0}});
      break;
    case 14:  // O
      p.arc(0.5f, 0.5f, 0.5f, 0.5f, 0, 360);
      break;
    case 15:  // P
      p.line({{0, 1}, {0, 0}, {0.6f, 0}}).arc(0.6f, 0.27f, 0.4f, 0.27f, -90, 90);
      p.line({{0.6f, 0.54f}, {0, 0.54f}});
      break;
    case 16:  // Q
      p.arc(0.5f, 0.47f, 0.5f, 0.47f, 0, 360).line({{0.58f, 0.7f}, {1, 1}});
      break;
    case 17:  // R
      p.line({{0, 1}, {0, 0}, {0.6f, 0}}).arc(0.6f, 0.27f, 0.4f, 0.27f, -90, 90);
      p.line({{0.6f, 0.54f}, {0, 0.54f}}).line({{0.45f, 0.54f}, {1, 1}});
      break;
    case 18:  // S
      p.arc(0.5f, 0.25f, 0.48f, 0.25f, -25, -270).arc(0.5f, 0.75f, 0.5f, 0.25f, -90, 155);
      break;
    case 19:  // T
      p.line({{0, 0}, {1, 0}}).line({{0.5f, 0}, {0.5f, 1}});
      break;
    case 20:  // U
      p.line({{0, 0}, {0, 0.6f}}).arc(0.5f, 0.6f, 0.5f, 0.4f, 180, 0).line({{1, 0.6f}, {1, 0}});
      break;
    case 21:  // V
      p.line({{0, 0}, {0.5f, 1}, {1, 0}});
      break;
    case 22:  // W
      p.pen(2.0f).line({{0, 0}, {0.23f, 1}, {0.5f, 0.32f}, {0.77f, 1}, {1, 0}});
      break;
    case 23:  // X
      p.line({{0, 0}, {1, 1}}).line({{1, 0}, {0, 1}});
      break;
    case 24:  // Y
      p.line({{0, 0}, {0.5f, 0.52f}, {1, 0}}).line({{0.5f, 0.52f}, {0.5f, 1}});
      break;
    case 25:  // Z
      p.line({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
      break;
    case 26:  // 0
      p.width(0.05f, 0.95f).arc(0.5f, 0.5f, 0.5f, 0.5f, 0, 360);
      break;
    case 27:  // 1
      p.width(0.1f, 0.9f).line({{0.15f, 0.22f}, {0.55f, 0}, {0.55f, 1}});
      p.line({{0.1f, 1}, {0.95f, 1}});
      break;
    case 28:  // 2
      p.arc(0.5f, 0.28f, 0.5f, 0.28f, 190, 380).line({{0.94f, 0.38f}, {0, 1}, {1, 1}});
      break;
    case 29:  // 3
      p.arc(0.48f, 0.24f, 0.46f, 0.24f, 195, 450).arc(0.5f, 0.74f, 0.5f, 0.26f, 270, 520);
      p.line({{0.3f, 0.48f}, {0.5f, 0.48f}});
      break;
    case 30:  // 4
      p.line({{0.75f, 1}, {0.75f, 0}, {0, 0.68f}, {1, 0.68f}});
      break;
    case 31:  // 5
      p.line({{1, 0}, {0.05f, 0}, {0.05f, 0.44f}}).line({{0.05f, 0.44f}, {0.45f, 0.36f}});
      p.arc(0.48f, 0.68f, 0.52f, 0.32f, 265, 510);
      break;
    case 32:  // 6
      p.arc(0.5f, 0.69f, 0.5f, 0.31f, 0, 360).arc(0.76f, 0.69f, 0.76f, 0.69f, 180, 290);
      break;
    case 33:  // 7
      p.line({{0, 0}, {1, 0}, {0.35f, 1}});
      break;
    case 34:  // 8
      p.arc(0.5f, 0.24f, 0.42f, 0.24f, 0, 360).arc(0.5f, 0.73f, 0.5f, 0.27f, 0, 360);
      break;
    case 35:  // 9
      p.arc(0.5f, 0.31f, 0.5f, 0.31f, 0, 360).arc(0.24f, 0.31f, 0.76f, 0.69f, 0, 110);
      break;
    case 36:  // ?
      p.width(0.05f, 0.95f).arc(0.5f, 0.27f, 0.5f, 0.27f, 190, 410);
      p.line({{0.88f, 0.44f}, {0.5f, 0.58f}, {0.5f, 0.66f}}).dot(0.5f, 1, 2.7f);
      break;
    case 37:  // !
      p.line({{0.5f, 0}, {0.5f, 0.64f}}).dot(0.5f, 1, 2.7f);
      break;
    case 38:  // /
      p.width(0.1f, 0.9f).line({{1, 0}, {0, 1}});
      break;
    case 39:  // -
      p.width(0.1f, 0.9f).line({{0, 0.55f}, {1, 0.55f}});
      break;
    case 40:  // +
      p.width(0.05f, 0.95f).line({{0.5f, 0.15f}, {0.5f, 0.95f}}).line({{0, 0.55f}, {1, 0.55f}});
      break;
    case 41: {  // *: a five-pointed star
      std::vector<Point> star;
      for (int k = 0; k < 10; ++k) {
        float a = (-90.0f + 36.0f * k) * PI / 180;
        float r = (k % 2 == 0) ? 0.62f : 0.27f;
        star.push_back({0.5f + r * std::cos(a), 0.6f + r * 1.04f * std::sin(a)});
      }
      p.pen(0.9f).fill(star);
      for (size_t k = 0; k < star.size(); ++k) p.line({star[k], star[(k + 1) % star.size()]});
      break;
    }
    case 42:  // :
      p.dot(0.5f, 0.38f, 2.7f).dot(0.5f, 0.95f, 2.7f);
      break;
    case 43:  // ,
      p.dot(0.5f, 0.84f, 2.7f).line({{0.58f, 0.9f}, {0.3f, 1.12f}});
      break;
    case 44:  // .
      p.dot(0.5f, 0.95f, 2.7f);
      break;
    default: break;
  }
  return g;
}

// The letter body: columns 1..19, rows 2..21.
constexpr int BODY_LEFT = 1, BODY_RIGHT = 19, BODY_TOP = 2, BODY_BOTTOM = 21;

float segmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  float vx = bx - ax, vy = by - ay;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

bool insidePolygon(float x, float y, const std::vector<std::pair<float, float>>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    auto [xi, yi] = poly[i];
    auto [xj, yj] = poly[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

using Mask = std::array<bool, SIZE * SIZE>;

Mask rasterise(const GlyphPlan& g) {
  // The pen's centre stays a radius inside the body; skeleton 0..1 spans that.
  float r = g.pen;
  float x0 = BODY_LEFT + r, x1 = BODY_RIGHT + 1 - r;
  float y0 = BODY_TOP + r, y1 = BODY_BOTTOM + 1 - r;
  auto px = [&](float u) { return x0 + (g.left + u * (g.right - g.left)) * (x1 - x0); };
  auto py = [&](float v) { return y0 + v * (y1 - y0); };

  std::vector<std::vector<std::pair<float, float>>> polys;
  for (const auto& f : g.fills) {
    polys.emplace_back();
    for (const Point& q : f) polys.back().push_back({px(q.u), py(q.v)});
  }
  Mask m{};
  for (int v = BODY_TOP; v <= BODY_BOTTOM; ++v)
    for (int u = BODY_LEFT; u <= BODY_RIGHT; ++u) {
      float x = u + 0.5f, y = v + 0.5f;
      bool in = false;
      for (const Segment& s : g.strokes) {
        float radius = s.radius > 0 ? s.radius : r;
        if (segmentDistance(x, y, px(s.a.u), py(s.a.v), px(s.b.u), py(s.b.v)) < radius) {
          in = true;
          break;
        }
      }
      for (const auto& poly : polys) in = in || insidePolygon(x, y, poly);
      m[u + SIZE * v] = in;
    }
  return m;
}

// Embossed shading: light falls from the top left. The rim that faces the light
// is brightest, the rim facing away darkest, the body between graded from the
// lighter 228 at the top left to 227 at the bottom right; a 225 outline
// surrounds the whole glyph.
SpriteImage shade(const Mask& m) {
  auto in = [&](int u, int v) { return u >= 0 && v >= 0 && u < SIZE && v < SIZE && m[u + SIZE * v]; };
  SpriteImage img;
  for (int v = 0; v < SIZE; ++v)
    for (int u = 0; u < SIZE; ++u) {
      if (!in(u, v)) {
        bool near = false;
        for (int dv = -1; dv <= 1; ++dv)
          for (int du = -1; du <= 1; ++du) near = near || in(u + du, v + dv);
        if (near) img.set(u, v, GLYPH_OUTLINE);
        continue;
      }
      // How far the edge is towards the light and away from it, in steps of one pixel.
      auto reach = [&](int du, int dv) {
        for (int k = 1; k <= 3; ++k)
          if (!in(u + k * du, v + k * dv)) return k;
        return 4;
      };
      int lit = std::min({reach(-1, 0), reach(0, -1), reach(-1, -1)});
      int dark = std::min({reach(1, 0), reach(0, 1), reach(1, 1)});
      uint8_t c;
      if (lit == 1 && dark > 1)
        c = GLYPH_HIGHLIGHT;
      else if (dark == 1 && lit > 1)
        c = GLYPH_DARK;
      else if (lit == 1)
        c = GLYPH_BODY;  // a stroke one pixel thin
      else if (lit == 2 && dark > 2)
        c = GLYPH_LIGHT;
      else if (dark == 2 && lit > 2)
        c = GLYPH_BODY_DARK;
      else
        c = (lit <= dark) ? GLYPH_BODY : GLYPH_BODY_DARK;
      img.set(u, v, c);
    }
  return img;
}

}  // namespace

SpriteImage drawGlyph(int index) {
  if (index < 0 || index >= GLYPH_COUNT) return SpriteImage{};
  return shade(rasterise(planFor(index)));
}

}  // namespace art
