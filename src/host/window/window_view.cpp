#include "host/window/window_view.h"

#include <algorithm>
#include <cstring>

#include "host/pc/host.h"
#include "host/window/pause_sign.h"
#include "host/window/window_gpu.h"
#include "host/window/window_identity.h"

namespace host {

namespace {

// True when an OpenGL renderer is drawn by a software rasterizer: scaling
// through it costs several times the CPU of the one-pass scaler.
bool drawnBySoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// A framebuffer the scaler can draw into as it stands: 32 bits, 0xRRGGBB.
bool directFormat(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

}  // namespace

void WindowView::pointerToPixel(int x, int y, int windowW, int windowH, int pixelsW, int pixelsH, int imageW,
                                int imageH, Scaling scaling, Aspect aspect, int& pixelX, int& pixelY) {
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  const int px = static_cast<int>(static_cast<int64_t>(x) * pixelsW / windowW);
  const int py = static_cast<int>(static_cast<int64_t>(y) * pixelsH / windowH);
  pixelUnder(pictureArea(pixelsW, pixelsH, imageW, imageH, scaling, aspect), px, py, pixelX, pixelY);
}

SDL_Window* WindowView::makeWindow(bool withGl) {
  const int displays = SDL_GetNumVideoDisplays();
  const int display = std::clamp(settings_.display, 0, std::max(displays - 1, 0));
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (withGl) flags |= SDL_WINDOW_OPENGL;
  if (fullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int x = settings_.placed ? settings_.x : SDL_WINDOWPOS_CENTERED_DISPLAY(display);
  const int y = settings_.placed ? settings_.y : SDL_WINDOWPOS_CENTERED_DISPLAY(display);
  SDL_Window* window = SDL_CreateWindow(title_, x, y, windowedW_, windowedH_, flags);
  if (window) SDL_SetWindowMinimumSize(window, 320, 240);
  dressWindow(window);
  return window;
}

bool WindowView::openRenderer(bool accelerated) {
  Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
  if (accelerated) flags |= SDL_RENDERER_ACCELERATED;
  if (settings_.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0)
      maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  return true;
}

bool WindowView::open(const char* title, const ViewSettings& settings) {
  title_ = title;
  settings_ = settings;
  fullScreen_ = settings.fullScreen;
  windowedW_ = std::max(settings.width, 320);
  windowedH_ = std::max(settings.height, 240);
  // The game keeps its own time and presenting must never stall it, unless
  // vsync is asked for.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, settings.vsync ? "1" : "0");
  // The renderer SDL_RENDER_DRIVER names is used; "software" is the one-pass
  // scaler drawing into the window's own framebuffer (SDL's software
  // renderer would draw there too, only through its general stretch).
  const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
  const bool askedSoftware = asked && SDL_strcasecmp(asked, "software") == 0;
  // The window is made without OpenGL first, so that a machine without a
  // GPU never loads a software OpenGL it would not use.
  window_ = makeWindow(false);
  if (!window_) return false;
  surfacePath_ = askedSoftware || (!asked && guessGpu(window_) == GpuGuess::NONE);
  if (!surfacePath_) {
    if (!openRenderer(true)) return false;
    // A DRI extension without a GPU driver behind it (some virtual
    // machines) still ends in a software OpenGL: the framebuffer serves
    // better then.
    if (!asked && drawnBySoftwareGl(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_DestroyWindow(window_);
      window_ = makeWindow(false);
      if (!window_) return false;
      surfacePath_ = true;
    }
  }
  if (surfacePath_) {
    // The X server's (shared-memory) image, not a texture of a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer where it has one
  readRefresh();
  return true;
}

void WindowView::close() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (image_) SDL_DestroyTexture(image_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  scaled_ = image_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
}

bool WindowView::pictureChanged() const {
  const HostState& s = state();
  if (!shown_ || s.mode != shownMode_ || std::memcmp(s.dac, shownDac_, sizeof shownDac_) != 0) return true;
  if (s.mode == VIDEO_MODE_GRAPHICS) return std::memcmp(VIDEO_PAGE, shownPage_.data(), 64000) != 0;
  return std::memcmp(s.text, shownText_, sizeof shownText_) != 0;
}

void WindowView::windowChanged() {
  readRefresh();
  wholeWindow_ = true;
  if (window_ && !fullScreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    // A window is placed by its frame's corner (the window manager puts
    // the frame where the window is asked to be), so that is what is kept.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      windowedX_ -= left;
      windowedY_ -= top;
    }
    positioned_ = true;
  }
}

bool WindowView::windowPosition(int& x, int& y) const {
  x = windowedX_;
  y = windowedY_;
  return positioned_;
}

void WindowView::readRefresh() {
  SDL_DisplayMode mode;
  const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
    refreshPeriod_ = 1000000000 / mode.refresh_rate;
  else
    refreshPeriod_ = 0;  // unknown
}

int WindowView::display() const {
  const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  return index >= 0 ? index : settings_.display;
}

void WindowView::toggleFullScreen() {
  fullScreen_ = !fullScreen_;
  if (SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    fullScreen_ = !fullScreen_;
  wholeWindow_ = true;
}

void WindowView::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  shown_ = false;  // shown again, with the sign or without it
}

void WindowView::renderImage() {
  int w = 0, h = 0;
  renderDisplay(rgb_, w, h);
  if (paused_) drawPauseSign(rgb_, w, h);
}

void WindowView::imageSize(const HostState& s, int& w, int& h) const {
  const bool graphics = s.mode == VIDEO_MODE_GRAPHICS;
  w = graphics ? 320 : 720;
  h = graphics ? 200 : 400;
}

void WindowView::pointerPixel(int x, int y, int& pixelX, int& pixelY) const {
  int w = 1, h = 1, pw = 1, ph = 1;
  if (window_) {
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  }
  pointerToPixel(x, y, w, h, pw, ph, imageW_, imageH_, settings_.scaling, settings_.aspect, pixelX, pixelY);
}

void WindowView::present() {
  const HostState& s = state();
  if (s.mode != shownMode_) wholeWindow_ = true;
  rowsOnly_ = shown_ && !wholeWindow_ && s.mode == VIDEO_MODE_GRAPHICS;
  if (rowsOnly_)
    markChangedParts(VIDEO_PAGE, shownPage_.data(), 320, 200, std::memcmp(s.dac, shownDac_, sizeof shownDac_) != 0,
                     changedParts_);
  shown_ = true;
  shownMode_ = s.mode;
  std::memcpy(shownDac_, s.dac, sizeof shownDac_);
  std::memcpy(shownPage_.data(), VIDEO_PAGE, 64000);
  std::memcpy(shownText_, s.text, sizeof shownText_);
  imageSize(s, imageW_, imageH_);
  if (surfacePath_)
    presentToSurface(s);
  else
    presentWithRenderer(s);
}

void WindowView::presentToSurface(const HostState& s) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // A new framebuffer (the window changed size) starts out undefined.
  if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    wholeWindow_ = true;
  }
  const PictureRect area = pictureArea(surface->w, surface->h, imageW_, imageH_, settings_.scaling, settings_.aspect);
  if (area.x < 0 || area.y < 0 || area.x + area.w > surface->w || area.y + area.h > surface->h) return;
  const int w = area.w, h = area.h;
  if (scaler_.configure(imageW_, imageH_, area.w, area.h, settings_.scaling)) wholeWindow_ = true;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    wholeWindow_ = true;  // what was not drawn now is drawn next time
    return;
  }
  if (wholeWindow_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const bool direct = directFormat(surface);
  uint32_t* out;
  int pitch;
  if (direct) {
    out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + area.y * surface->pitch) + area.x;
    pitch = surface->pitch / 4;
  } else {
    staging_.resize(static_cast<size_t>(area.w) * area.h);
    out = staging_.data();
    pitch = area.w;
  }
  // The window gets whole rows: the X server copies those straight from
  // the shared image, where a narrower rectangle goes through a copy of
  // its own (the borders are black anyway).
  std::vector<PictureScaler::Rows> rows{{0, h}};
  if (s.mode == VIDEO_MODE_GRAPHICS && !paused_) {
    uint32_t palette[256];
    displayPalette(palette);
    if (rowsOnly_ && direct && !wholeWindow_)
      rows = scaler_.drawChangedParts(VIDEO_PAGE, palette, changedParts_, out, pitch);
    else
      scaler_.drawPage(VIDEO_PAGE, palette, out, pitch);
  } else {
    renderImage();
    scaler_.drawImage(rgb_.data(), out, pitch);
  }
  if (!direct) {
    uint8_t* at =
        static_cast<uint8_t*>(surface->pixels) + area.y * surface->pitch + area.x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, staging_.data(), area.w * 4, surface->format->format, at,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
    wholeWindow_ = false;
  } else if (!rows.empty()) {
    std::vector<SDL_Rect> rects;
    for (const PictureScaler::Rows& r : rows)
      rects.push_back(SDL_Rect{0, area.y + r.first, surface->w, r.last - r.first});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

void WindowView::presentWithRenderer(const HostState& s) {
  (void)s;
  const int w = imageW_, h = imageH_;
  renderImage();
  if (!image_ || w != textureW_ || h != textureH_) {
    if (image_) SDL_DestroyTexture(image_);
    image_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!image_) return;
    SDL_SetTextureScaleMode(image_, SDL_ScaleModeNearest);
    textureW_ = w;
    textureH_ = h;
  }
  SDL_UpdateTexture(image_, nullptr, rgb_.data(), w * static_cast<int>(sizeof(uint32_t)));

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const PictureRect a = pictureArea(outW, outH, w, h, settings_.scaling, settings_.aspect);
  const SDL_Rect area{a.x, a.y, a.w, a.h};
  SDL_Texture* source = image_;
  if (targets_ && settings_.scaling == Scaling::SHARP) {
    int fx = sharpFactor(w, area.w), fy = sharpFactor(h, area.h);
    while (fx > 1 && w * fx > maxTexture_) --fx;
    while (fy > 1 && h * fy > maxTexture_) --fy;
    if (!scaled_ || scaledW_ != w * fx || scaledH_ != h * fy) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w * fx, h * fy);
      if (scaled_) {
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        scaledW_ = w * fx;
        scaledH_ = h * fy;
      }
    }
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, image_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = scaled_;
    }
  }
  // A GPU's back buffer holds nothing defined after a present, so the
  // borders are drawn every time (which costs a GPU next to nothing).
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
