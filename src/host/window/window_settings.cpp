/*
 * Turns the port's settings into the view's: the display is settled first, because its usable area
 * feeds the window size calculation.
 */
#include "host/window/window_settings.h"

#include <SDL.h>
#include <algorithm>
#include <numeric>

namespace host {

void windowSizeFor(const PortSettings& s, int usableW, int usableH, int& width, int& height) {
  const int baseW = 320, baseH = s.aspect == "square" ? 200 : 240;
  // A width or height alone is ignored, and the scale is tried next.
  if (s.width > 0 && s.height > 0) {
    width = s.width;
    height = s.height;
    return;
  }
  if (s.scale > 0) {
    width = baseW * s.scale;
    height = baseH * s.scale;
    return;
  }
  // Never below the base size, so a tiny desktop still gets a 1x window, even one larger than
  // itself.
  const int roomW = std::max(usableW - DECORATION_W, baseW), roomH = std::max(usableH - DECORATION_H, baseH);
  // The largest area of the image's shape in the room, in whole steps of
  // the shape (4 x 3 or 8 x 5) so that it keeps it exactly.
  const int stepW = baseW / std::gcd(baseW, baseH), stepH = baseH / std::gcd(baseW, baseH);
  const int steps = std::min(roomW / stepW, roomH / stepH);
  const int multiple = std::max(1, std::min(roomW / baseW, roomH / baseH));
  // At 4:3, 1280 x 720 leaves 1264 x 672: multiple 2 gives 480 rows, under three quarters of 672,
  // so 896 x 672 is taken.
  if (multiple * baseH * 4 >= steps * stepH * 3) {
    width = baseW * multiple;
    height = baseH * multiple;
  } else {
    width = steps * stepW;
    height = steps * stepH;
  }
}

ViewSettings viewSettingsFor(const PortSettings& s) {
  ViewSettings view;
  view.fullScreen = s.fullScreen;
  // The inner max keeps clamp's upper bound valid when SDL reports no displays or an error.
  view.display = std::clamp(s.display, 0, std::max(SDL_GetNumVideoDisplays() - 1, 0));
  view.vsync = s.vsync;
  view.scaling = s.scaling == "integer" ? Scaling::INTEGER : s.scaling == "nearest" ? Scaling::NEAREST : Scaling::SHARP;
  view.aspect = s.aspect == "square" ? Aspect::SQUARE : Aspect::FOUR_THREE;
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(view.display, &usable) != 0) SDL_GetDisplayBounds(view.display, &usable);
  windowSizeFor(s, usable.w, usable.h, view.width, view.height);
  return view;
}

}  // namespace host
