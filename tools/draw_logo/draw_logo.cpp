// draw_logo OUT.png: a review picture of the title logo, enlarged.
// Top: the logo as drawLogo stamps it, in the logo's palette colours.
// Bottom: the pen path point by point; where the pen jumps, the last point of
// a stroke is red, the first point of the next one green, and a dim dotted
// line joins them; points the pen rests on (repeated points) are yellow.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/palette.h"
#include "gfx/screen.h"
#include "host/files/png_file.h"
#include "scenery/backdrop.h"

namespace {

constexpr int SCALE = 4;
constexpr int LEFT = 40, TOP = 72, COLUMNS = 240, ROWS = 56;
constexpr int WIDTH = COLUMNS * SCALE, PANEL = ROWS * SCALE;

uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }

uint32_t paletteColour(int entry) {
  uint8_t r = 0, g = 0, b = 0;
  plannedColour(entry, r, g, b);
  return rgb(r * 255 / 63, g * 255 / 63, b * 255 / 63);
}

struct Picture {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(WIDTH * PANEL * 2, 0);

  // One screen pixel of a panel as a SCALE x SCALE block.
  void block(int panel, int x, int y, uint32_t colour) {
    const int px = (x - LEFT) * SCALE, py = (y - TOP) * SCALE;
    if (px < 0 || py < 0 || px >= WIDTH || py >= PANEL) return;
    for (int dy = 0; dy < SCALE; ++dy)
      for (int dx = 0; dx < SCALE; ++dx) pixels[(panel * PANEL + py + dy) * WIDTH + px + dx] = colour;
  }

  // A dot at the centre of a screen pixel, for the jump lines.
  void dot(int panel, double x, double y, uint32_t colour) {
    const int px = static_cast<int>((x - LEFT + 0.5) * SCALE);
    const int py = static_cast<int>((y - TOP + 0.5) * SCALE);
    if (px < 0 || py < 0 || px >= WIDTH || py >= PANEL) return;
    pixels[(panel * PANEL + py) * WIDTH + px] = colour;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_logo OUT.png\n");
    return 2;
  }
  allocBackBuffer();
  drawLogo();

  Picture picture;
  const uint32_t background = paletteColour(12);
  for (int y = TOP; y < TOP + ROWS; ++y)
    for (int x = LEFT; x < LEFT + COLUMNS; ++x) {
      const uint8_t pixel = BackBuffer[y * SCREEN_WIDTH + x];
      picture.block(0, x, y, pixel == 0 ? background : paletteColour(pixel));
    }

  // The path panel shows the points where the pen was, not where the stamps
  // were centred.
  const uint32_t jumpLine = rgb(70, 70, 110);
  for (int p = 2; p <= LOGO_PATH_POINTS; ++p) {
    const int dx = LogoPathX[p] - LogoPathX[p - 1], dy = LogoPathY[p] - LogoPathY[p - 1];
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1) continue;
    for (int t = 1; t < 8 * (std::abs(dx) + std::abs(dy)); t += 3) {
      const double f = t / (8.0 * (std::abs(dx) + std::abs(dy)));
      picture.dot(1, LogoPathX[p - 1] + f * dx, LogoPathY[p - 1] + f * dy, jumpLine);
    }
  }
  for (int p = 1; p <= LOGO_PATH_POINTS; ++p) picture.block(1, LogoPathX[p], LogoPathY[p], rgb(200, 200, 200));
  for (int p = 2; p <= LOGO_PATH_POINTS; ++p) {
    const int dx = std::abs(LogoPathX[p] - LogoPathX[p - 1]);
    const int dy = std::abs(LogoPathY[p] - LogoPathY[p - 1]);
    if (dx == 0 && dy == 0) {
      picture.block(1, LogoPathX[p], LogoPathY[p], rgb(240, 220, 40));
    } else if (dx > 1 || dy > 1) {
      picture.block(1, LogoPathX[p - 1], LogoPathY[p - 1], rgb(230, 60, 60));
      picture.block(1, LogoPathX[p], LogoPathY[p], rgb(60, 230, 60));
    }
  }

  if (!writePngRgb(argv[1], WIDTH, PANEL * 2, picture.pixels.data())) {
    std::fprintf(stderr, "draw_logo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
