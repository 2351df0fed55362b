/*
 * Shows the emulated screen in an SDL window and tells the caller when it needs showing again.
 * open picks a renderer and has to succeed before present is called. present copies the mode,
 * palette, page and text it is about to draw, and pictureChanged compares the shared host state
 * with those copies. letterBox gives both the drawing and the mouse mapping their picture area, so
 * the two agree on where the picture lies.
 */
#include "window_view.h"

#include <algorithm>
#include <cstring>

#include "host.h"
#include "window_identity.h"

namespace host {

namespace {

// True when an OpenGL renderer is drawn by a software rasterizer (a machine
// without a GPU, a virtual X server): scaling the picture through it costs
// several times the CPU of SDL's own software renderer writing straight into
// the window.
bool drawnBySoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // Six characters are compared, so "opengl" and "opengles2" both pass; other renderers have no GL
  // name to ask for.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // The function is fetched through SDL, so the program needs no GL library of its own. It answers
  // for the current context, which is why the caller asks right after creating the renderer.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace

SDL_Window* WindowView::makeWindow() {
  SDL_Window* window = SDL_CreateWindow(title_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                                        height_, SDL_WINDOW_RESIZABLE);
  if (window) SDL_SetWindowMinimumSize(window, 320, 240);
  dressWindow(window);
  return window;
}

bool WindowView::open(const char* title, int width, int height) {
  title_ = title;
  width_ = width;
  height_ = height;
  window_ = makeWindow();
  if (!window_) return false;
  // No vsync: the game keeps its own time and presenting must never stall it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  // Without a GPU, SDL's software renderer drawing into the window's own
  // framebuffer does the same work for a fraction of the CPU. A renderer the
  // user chose (SDL_RENDER_DRIVER) is kept.
  if (renderer_ && !SDL_getenv("SDL_RENDER_DRIVER") && drawnBySoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    // Set before the second window exists: otherwise SDL may put the framebuffer on the screen
    // through a 3D renderer, bringing the slow path back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = makeWindow();
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  // Catches a failure of either attempt above; flags of 0 let SDL take whichever driver works.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0)
      maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer where it has one
  readRefresh();
  return true;
}

// Textures belong to the renderer and the renderer to the window, so they go in that order. The
// cleared pointers make a second call harmless.
void WindowView::close() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  scaled_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

// The palette counts in both modes, since a fade changes the picture without touching a pixel.
// After that only the memory of the current mode is compared.
bool WindowView::pictureChanged() const {
  const HostState& s = state();
  if (!shown_ || s.mode != shownMode_ || std::memcmp(s.dac, shownDac_, sizeof shownDac_) != 0)
    return true;
  if (s.mode == VIDEO_MODE_GRAPHICS) return std::memcmp(VIDEO_PAGE, shownPage_.data(), 64000) != 0;
  return std::memcmp(s.text, shownText_, sizeof shownText_) != 0;
}

void WindowView::windowChanged() { readRefresh(); }

void WindowView::readRefresh() {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  // The period is in whole nanoseconds: 60 Hz gives 16666666. With 0 the window machine puts no
  // gap between presents.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshPeriod_ = 1000000000 / mode.refresh_rate;
  else
    refreshPeriod_ = 0;  // unknown
}

// The flag is flipped first to choose the request and flipped back if SDL refuses, so it keeps
// matching the window.
void WindowView::toggleFullScreen() {
  fullScreen_ = !fullScreen_;
  if (SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    fullScreen_ = !fullScreen_;
}

SDL_Rect WindowView::letterBox(int width, int height) {
  SDL_Rect r{0, 0, std::max(width, 1), std::max(height, 1)};
  // Cross-multiplying compares the shapes without fractions. For 960 x 600, 2880 > 2400, so the
  // area is 800 x 600 with bars of 80 at the sides; 800 x 800 gives 800 x 600 with bars of 100
  // above and below.
  if (r.w * 3 > r.h * 4) {
    r.w = r.h * 4 / 3;
  } else {
    r.h = r.w * 3 / 4;
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

int WindowView::sharpFactor(int picture, int area) {
  if (picture <= 0) return 1;
  // Rounds up: 320 to 960 gives 3, 320 to 1000 gives 4.
  return std::clamp((area + picture - 1) / picture, 1, 8);
}

void WindowView::pointerPixel(int x, int y, int& pixelX, int& pixelY) const {
  int w = 1, h = 1;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  SDL_Rect area = letterBox(w, h);
  // In a 960 x 600 window x = 480 gives (480 - 80) * 320 / 800 = 160. A point in the left bar
  // comes out negative and is held at 0. letterBox keeps the divisor at least 1.
  pixelX = std::clamp(static_cast<int>(static_cast<int64_t>(x - area.x) * 320 / area.w), 0, 319);
  pixelY = std::clamp(static_cast<int>(static_cast<int64_t>(y - area.y) * 200 / area.h), 0, 199);
}

void WindowView::present() {
  const HostState& s = state();
  shown_ = true;
  shownMode_ = s.mode;
  std::memcpy(shownDac_, s.dac, sizeof shownDac_);
  std::memcpy(shownPage_.data(), VIDEO_PAGE, 64000);
  std::memcpy(shownText_, s.text, sizeof shownText_);

  int w = 0, h = 0;
  renderDisplay(rgb_, w, h);
  // The size changes with the video mode; within one mode the texture is reused.
  if (!picture_ || w != pictureW_ || h != pictureH_) {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!picture_) return;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    pictureW_ = w;
    pictureH_ = h;
  }
  SDL_UpdateTexture(picture_, nullptr, rgb_.data(), w * static_cast<int>(sizeof(uint32_t)));

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect area = letterBox(outW, outH);
  SDL_Texture* source = picture_;
  if (targets_) {
    // 320 x 200 in a 960 x 720 area gives factors 3 and 4: an exact 960 wide, and 800 rows that
    // the smooth step shrinks to 720.
    int fx = sharpFactor(w, area.w), fy = sharpFactor(h, area.h);
    while (fx > 1 && w * fx > maxTexture_) --fx;
    while (fy > 1 && h * fy > maxTexture_) --fy;
    if (!scaled_ || scaledW_ != w * fx || scaledH_ != h * fy) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w * fx,
                                  h * fy);
      if (scaled_) {
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        scaledW_ = w * fx;
        scaledH_ = h * fy;
      }
    }
    // If the enlarged texture can't be made or drawn into, source stays the plain picture,
    // stretched with hard edges.
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      // Back to the window, or the clear and the final copy would land in the texture.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = scaled_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the bars, which the copy into the area leaves untouched.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
