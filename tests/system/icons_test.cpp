// The program's icons as the desktop gets them: each size drawn for itself,
// crisp, the figure filling the same share of every square, and a scalable
// one of the same figure.
#include <gtest/gtest.h>

#include <png.h>
#include <regex>

#include "harness.h"

namespace {

const fs::path ICONS = fs::path(QUORBLEX_BUILD_DIR) / "icons";

struct Drawn {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int blends = 0;  // pixels neither clear nor opaque
};

// The PNG's pixels with their alpha: libpng's simplified reader gives RGBA.
bool measure(const fs::path& path, int& size, Drawn& d) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr) || image.width != image.height) return false;
  size = static_cast<int>(image.width);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const uint8_t alpha = px[(static_cast<size_t>(y) * size + x) * 4 + 3];
      if (alpha != 0 && alpha != 255) ++d.blends;
      if (alpha == 0) continue;
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
    }
  return true;
}

TEST(Icons, EverySizeIsDrawnCrispAndFilledAlike) {
  for (int expected : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(expected);
    int size = 0;
    Drawn d;
    ASSERT_TRUE(measure(ICONS / ("quorblex-" + std::to_string(expected) + ".png"), size, d));
    EXPECT_EQ(size, expected);
    EXPECT_EQ(d.blends, 0) << "every pixel clear or opaque: no blur";
    const double height = d.bottom - d.top + 1;
    EXPECT_NEAR(height, size * 29.0 / 32.0, 0.5) << "the figure fills 29/32 of the height, to the pixel";
    EXPECT_LE(std::abs((d.top + d.bottom + 1) - size), 1) << "centred down";
    EXPECT_LE(std::abs((d.left + d.right + 1) - size), 1) << "centred across";
  }
  EXPECT_EQ(readFile(ICONS / "quorblex-64.png"), readFile(fs::path(QUORBLEX_DATA_DIR) / "quorblex_icon.png"))
      << "the window's icon is the 64-pixel one";
}

TEST(Icons, TheScalableOneIsTheSameFigure) {
  const std::string svg = readFile(ICONS / "quorblex.svg");
  ASSERT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << svg.substr(0, 80);
  EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // Its squares cover what the 32-pixel icon draws, row by row.
  int size = 0;
  Drawn d;
  ASSERT_TRUE(measure(ICONS / "quorblex-32.png", size, d));
  const std::regex rect("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"1\" fill=\"#[0-9a-f]{6}\"/>");
  int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1, rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it, ++rects) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), w = std::stoi((*it)[3]);
    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x + w - 1);
  }
  EXPECT_GT(rects, 50);
  EXPECT_EQ(top, d.top);
  EXPECT_EQ(bottom, d.bottom);
  EXPECT_EQ(left, d.left);
  EXPECT_EQ(right, d.right);
}

}  // namespace
