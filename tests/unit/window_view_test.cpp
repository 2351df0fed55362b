// Where the picture goes in the window and how it is scaled there: the area
// for each scaling and aspect, the pointer's pixel under high DPI, and the
// one-pass scaler against a plain two-step drawing of the same look.
#include "host/window/window_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/window/picture_scaler.h"

namespace {

using host::Aspect;
using host::PictureRect;
using host::PictureScaler;
using host::Scaling;

std::string describe(const PictureRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(WindowView, PictureAreaForEachScalingAndAspect) {
  struct Case {
    int windowW, windowH, pictureW, pictureH;
    Scaling scaling;
    Aspect aspect;
    PictureRect area;
  };
  const Scaling S = Scaling::SHARP, I = Scaling::INTEGER, N = Scaling::NEAREST;
  const Aspect A = Aspect::FOUR_THREE, Q = Aspect::SQUARE;
  const Case cases[] = {
      {960, 720, 320, 200, S, A, {0, 0, 960, 720}},        // the default window: no bars
      {1920, 1080, 320, 200, S, A, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, 320, 200, N, A, {0, 200, 800, 600}},     // tall: bars above and below
      {641, 480, 320, 200, S, A, {0, 0, 640, 480}},        // a pixel to spare goes left
      {960, 720, 720, 400, S, A, {0, 0, 960, 720}},        // text mode fills the same area
      {0, 0, 320, 200, S, A, {0, 0, 1, 1}},                // never an empty area
      {1920, 1080, 320, 200, S, Q, {96, 0, 1728, 1080}},   // square pixels: 16:10
      {960, 720, 720, 400, N, Q, {0, 93, 960, 533}},       // text at square pixels: 9:5
      // Integer: whole factors on each axis, the shape closest to 4:3...
      {960, 720, 320, 200, I, A, {0, 60, 960, 600}},        // 3 by 3 (3 by 4 does not fit)
      {1920, 1080, 320, 200, I, A, {320, 40, 1280, 1000}},  // 4 by 5
      {1280, 960, 320, 200, I, A, {160, 80, 960, 800}},     // 3 by 4, not 4 by 4
      {1600, 1200, 320, 200, I, A, {0, 0, 1600, 1200}},     // 5 by 6: exactly 4:3
      {3840, 2160, 320, 200, I, A, {640, 80, 2560, 2000}},  // 8 by 10: the most rows first
      {640, 1080, 320, 200, I, A, {0, 240, 640, 600}},      // narrow: 2 by 3
      {1920, 1080, 720, 400, I, A, {240, 140, 1440, 800}},  // text: 2 by 2 (nearer than 1 by 2)
      {960, 720, 720, 400, I, A, {120, 160, 720, 400}},
      {640, 480, 720, 400, I, A, {0, 0, 640, 480}},   // smaller than the picture: shrunk into the box
      {320, 240, 320, 200, I, A, {0, 20, 320, 200}},  // the smallest window: one to one
      // ...one factor for both with square pixels.
      {1920, 1080, 320, 200, I, Q, {160, 40, 1600, 1000}},
  };
  for (const Case& c : cases) {
    const PictureRect got = host::pictureArea(c.windowW, c.windowH, c.pictureW, c.pictureH, c.scaling, c.aspect);
    EXPECT_EQ(describe(got), describe(c.area))
        << c.windowW << "x" << c.windowH << " picture " << c.pictureW << "x" << c.pictureH << " scaling "
        << static_cast<int>(c.scaling) << " aspect " << static_cast<int>(c.aspect);
  }
}

TEST(WindowView, SharpPrescaleIsTheLeastWholeFactorThatReachesTheArea) {
  // 320 x 200 into 960 x 720: 3 across, 4 down (then down to 3.6 smoothly);
  // 720 x 400 text into the same: 2 and 2; bounded at both ends.
  const int cases[][3] = {{320, 960, 3}, {200, 720, 4},    {720, 960, 2}, {400, 720, 2},
                          {320, 100, 1}, {320, 100000, 8}, {0, 10, 1}};
  for (const auto& c : cases) EXPECT_EQ(host::sharpFactor(c[0], c[1]), c[2]) << c[0] << " into " << c[1];
}

TEST(WindowView, PointerPixelUnderEveryScalingAndHighDpi) {
  struct Case {
    int x, y, windowW, windowH, pixelsW, pixelsH, pictureW, pictureH;
    Scaling scaling;
    Aspect aspect;
    int pixelX, pixelY;
  };
  const Scaling S = Scaling::SHARP, I = Scaling::INTEGER;
  const Aspect A = Aspect::FOUR_THREE, Q = Aspect::SQUARE;
  const Case cases[] = {
      {0, 0, 960, 720, 960, 720, 320, 200, S, A, 0, 0},
      {959, 719, 960, 720, 960, 720, 320, 200, S, A, 319, 199},
      {480, 360, 960, 720, 960, 720, 320, 200, S, A, 160, 100},
      {480, 360, 960, 720, 1920, 1440, 320, 200, S, A, 160, 100},  // high DPI: twice the pixels
      {959, 719, 960, 720, 1920, 1440, 320, 200, S, A, 319, 199},
      {100, 500, 1920, 1080, 1920, 1080, 320, 200, S, A, 0, 92},   // in the left bar: the edge
      {1900, 10, 1920, 1080, 1920, 1080, 320, 200, S, A, 319, 1},  // in the right bar
      {323, 43, 1920, 1080, 1920, 1080, 320, 200, I, A, 0, 0},     // integer: 4 across, 5 down
      {1599, 1039, 1920, 1080, 1920, 1080, 320, 200, I, A, 319, 199},
      {480, 270, 960, 540, 1920, 1080, 320, 200, I, Q, 160, 100},  // square pixels, high DPI
      {480, 360, 960, 720, 960, 720, 720, 400, S, Q, 160, 100},    // text mode: still 320 x 200
  };
  for (const Case& c : cases) {
    int px = -1, py = -1;
    host::WindowView::pointerToPixel(c.x, c.y, c.windowW, c.windowH, c.pixelsW, c.pixelsH, c.pictureW, c.pictureH,
                                     c.scaling, c.aspect, px, py);
    EXPECT_EQ(px, c.pixelX) << "point " << c.x << "," << c.y << " in " << c.windowW << "x" << c.windowH;
    EXPECT_EQ(py, c.pixelY) << "point " << c.x << "," << c.y << " in " << c.windowW << "x" << c.windowH;
  }
}

// Where SDL's linear stretch samples target pixel x of `target` pixels drawn
// from `source`: a source pixel and the weight of the next one, 16.16 fixed
// point with weights in 1/128 (the look the window had through a texture).
double stretchPosition(int x, int source, int target) {
  const int64_t step = (static_cast<int64_t>(source) << 16) / target;
  const int64_t at = ((step * 0x8000 + 0x8000) >> 16) - 0x8000 + x * step;
  if (at < 0) return 0;
  const int left = static_cast<int>(at >> 16);
  if (left > source - 2) return source - 1;
  return left + ((at >> 9) & 0x7F) / 128.0;
}

// The look drawn the plain way: the picture enlarged by whole numbers with
// hard edges into a big image, then that stretched linearly (or, for the
// other scalings, the pixel under each target pixel's centre).
std::vector<uint32_t> drawPlainly(const std::vector<uint32_t>& picture, int w, int h, int outW, int outH,
                                  Scaling scaling) {
  std::vector<uint32_t> out(static_cast<size_t>(outW) * outH);
  const int fx = scaling == Scaling::SHARP ? host::sharpFactor(w, outW) : 1;
  const int fy = scaling == Scaling::SHARP ? host::sharpFactor(h, outH) : 1;
  const int bigW = w * fx, bigH = h * fy;
  std::vector<uint32_t> big(static_cast<size_t>(bigW) * bigH);
  for (int y = 0; y < bigH; ++y)
    for (int x = 0; x < bigW; ++x)
      big[static_cast<size_t>(y) * bigW + x] = picture[static_cast<size_t>(y / fy) * w + x / fx];
  auto at = [&](int x, int y, int c) {
    return static_cast<double>(big[static_cast<size_t>(y) * bigW + x] >> (8 * c) & 0xFF);
  };
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        double v;
        if (scaling == Scaling::SHARP) {
          const double sx = stretchPosition(x, bigW, outW), sy = stretchPosition(y, bigH, outH);
          const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
          const int x1 = std::min(x0 + 1, bigW - 1), y1 = std::min(y0 + 1, bigH - 1);
          const double tx = sx - x0, ty = sy - y0;
          v = (at(x0, y0, c) * (1 - tx) + at(x1, y0, c) * tx) * (1 - ty) +
              (at(x0, y1, c) * (1 - tx) + at(x1, y1, c) * tx) * ty;
        } else {
          v = at(static_cast<int>((x + 0.5) * w / outW), static_cast<int>((y + 0.5) * h / outH), c);
        }
        pixel |= static_cast<uint32_t>(std::lround(v)) << (8 * c);
      }
      out[static_cast<size_t>(y) * outW + x] = pixel;
    }
  return out;
}

TEST(PictureScaler, DrawsThePageInOnePassAsTheTwoStepsWould) {
  // A page whose every neighbour differs, through a palette of unrelated colours.
  std::vector<uint8_t> page(64000);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>((i * 37 + i / 320 * 11) % 256);
  uint32_t palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 0x9E3779B1u >> 8) & 0xFFFFFF;
  std::vector<uint32_t> picture(64000);
  for (size_t i = 0; i < page.size(); ++i) picture[i] = palette[page[i]];

  struct Case {
    int w, h;
    Scaling scaling;
  };
  for (const Case& c :
       {Case{960, 720, Scaling::SHARP}, Case{1440, 1080, Scaling::SHARP}, Case{1001, 751, Scaling::SHARP},
        Case{300, 190, Scaling::SHARP}, Case{1001, 751, Scaling::NEAREST}, Case{1280, 1000, Scaling::INTEGER},
        // Runs of 8 and 9 columns a pixel, and of 18 and 19.
        Case{2600, 190, Scaling::SHARP}, Case{6000, 300, Scaling::NEAREST}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " scaling " +
                 std::to_string(static_cast<int>(c.scaling)));
    const std::vector<uint32_t> want = drawPlainly(picture, 320, 200, c.w, c.h, c.scaling);
    // Drawn into a wider framebuffer, which must stay untouched right of the area.
    const int pitch = c.w + 7;
    std::vector<uint32_t> got(static_cast<size_t>(pitch) * c.h, 0xABCDEF);
    PictureScaler scaler;
    scaler.configure(320, 200, c.w, c.h, c.scaling);
    scaler.drawPage(page.data(), palette, got.data(), pitch);
    int worst = 0, worstAt = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const int d = std::abs(static_cast<int>(got[static_cast<size_t>(y) * pitch + x] >> (8 * ch) & 0xFF) -
                                 static_cast<int>(want[static_cast<size_t>(y) * c.w + x] >> (8 * ch) & 0xFF));
          if (d > worst) worst = d, worstAt = y * c.w + x;
        }
      for (int x = c.w; x < pitch; ++x) ASSERT_EQ(got[static_cast<size_t>(y) * pitch + x], 0xABCDEFu);
    }
    EXPECT_LE(worst, 1) << "at " << worstAt % c.w << "," << worstAt / c.w;
    // The true-colour path (the text screen's) draws the same.
    EXPECT_EQ(host::scaleImage(picture, 320, 200, c.w, c.h, c.scaling), [&] {
      std::vector<uint32_t> packed;
      for (int y = 0; y < c.h; ++y)
        packed.insert(packed.end(), got.begin() + static_cast<long>(y) * pitch,
                      got.begin() + static_cast<long>(y) * pitch + c.w);
      return packed;
    }());
  }
}

}  // namespace
