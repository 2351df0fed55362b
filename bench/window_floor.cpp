// window_floor [--animate] [--startup FILE] [--size WxH]
//
// The least a port of the game must do on a window, to measure the game
// against: a 320 x 200 page through a palette, scaled in one pass (the
// port's own scaler) into the window's framebuffer, presented, and a sleep
// on the event queue to the next 70.086 Hz retrace start. The picture changes
// when a key arrives (at the next retrace start, as in the game), and with
// --animate at every retrace, as the game's does in play; a picture that did
// not change is not presented. Where the game shows a key's effect (the
// hero's box at the playfield's left, the eyes' lids above it) the floor's
// picture changes only for a key: any key moves a patch of colour 220 to the
// box's other half, SPACE closes the lids for 72 retraces. --startup FILE reads the file, presents its
// first 64000 bytes as the picture and ends: a bare SDL window's start-up
// with data to load. With QUORBLEX_STATS=FILE it writes at exit the window
// machine's pacing figures, in the same format. SIGTERM or SIGINT end it.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "host/window/picture_scaler.h"
#include "host/window/window_stats.h"

namespace {

using host::Nanos;
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stop = 0;
extern "C" void onSignal(int) { stop = 1; }

Nanos realNow() {
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
}

Nanos retraceStart(int64_t n) { return static_cast<Nanos>(static_cast<__int128>(n) * 1000000000000 / 70086); }

// Where the bench looks for a key's effect, as in the game's picture.
constexpr int BOX_LEFT = 20, BOX_TOP = 15, BOX_RIGHT = 60, BOX_BOTTOM = 174;
constexpr int LIDS_LEFT = 150, LIDS_RIGHT = 171, LIDS_ROW = 8;

// A page that is different for every frame number (diagonal bands), but
// for the box, which shows the keys taken, and the lids, closed or not.
void drawPage(std::vector<uint8_t>& page, int frame, int keys, bool lidsClosed) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[y * 320 + x] = static_cast<uint8_t>((x + y + frame) / 4);
  const int patch = keys % 2 ? BOX_LEFT : BOX_RIGHT - 20;
  for (int y = BOX_TOP; y <= BOX_BOTTOM; ++y)
    for (int x = BOX_LEFT; x <= BOX_RIGHT; ++x)
      page[y * 320 + x] = static_cast<uint8_t>(x >= patch && x < patch + 20 && y >= 60 && y < 90 ? 220 : 100);
  for (int x = LIDS_LEFT; x <= LIDS_RIGHT; ++x) page[LIDS_ROW * 320 + x] = lidsClosed ? 0 : 255;
}

}  // namespace

int main(int argc, char** argv) {
  bool animate = false, startup = false;
  const char* startupFile = nullptr;
  int width = 960, height = 720;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--animate"))
      animate = true;
    else if (!std::strcmp(argv[i], "--startup") && i + 1 < argc)
      startup = true, startupFile = argv[++i];
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
    } else {
      std::fprintf(stderr, "usage: window_floor [--animate] [--startup FILE] [--size WxH]\n");
      return 2;
    }
  }
  realNow();
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;

  std::vector<uint8_t> page(64000);
  uint32_t palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF);
  palette[0] = 0;  // the closed lids are black
  int keys = 0, lidsClosedFor = 0;
  host::PictureScaler scaler;
  SDL_Surface* shownOn = nullptr;
  auto present = [&](int frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const host::PictureRect area =
        host::pictureArea(surface->w, surface->h, 320, 200, host::Scaling::SHARP, host::Aspect::FOUR_THREE);
    if (surface != shownOn) SDL_FillRect(surface, nullptr, 0);
    if (!startupFile) drawPage(page, frame, keys, lidsClosedFor > 0);
    scaler.configure(320, 200, area.w, area.h, host::Scaling::SHARP);
    scaler.drawPage(
        page.data(), palette,
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + area.y * surface->pitch) + area.x,
        surface->pitch / 4);
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    if (surface != shownOn)
      SDL_UpdateWindowSurface(window);
    else
      SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    shownOn = surface;
  };
  if (startup) {
    std::FILE* f = std::fopen(startupFile, "rb");
    std::vector<uint8_t> data(200000);
    const size_t got = f ? std::fread(data.data(), 1, data.size(), f) : 0;
    if (f) std::fclose(f);
    std::memcpy(page.data(), data.data(), std::min<size_t>(got, page.size()));
  }
  present(0);
  if (startup) {
    SDL_Quit();
    return 0;
  }

  host::PacingStats stats;
  int frame = 0;
  bool changed = false;
  int keysWaiting = 0;
  const Nanos start = realNow();
  int64_t retrace = 1;
  int64_t lost = 0;
  auto handle = [&](const SDL_Event& e) {
    if (e.type == SDL_QUIT) stop = 1;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      stats.keyTaken(realNow());
      ++keysWaiting;
      if (e.key.keysym.sym == SDLK_SPACE) lidsClosedFor = 73;
    }
    if (e.type == SDL_WINDOWEVENT) shownOn = nullptr;  // show it whole again
    if (e.type == SDL_WINDOWEVENT) changed = true;
  };
  while (!stop) {
    // Sleep on the event queue until the retrace start.
    const Nanos due = start + retraceStart(retrace);
    for (;;) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) handle(e);
      const Nanos left = due - realNow();
      if (left <= 0 || stop) break;
      if (left >= 2000000) {
        if (SDL_WaitEventTimeout(&e, static_cast<int>(left / 1000000) - 1)) handle(e);
      } else {
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
      }
    }
    const Nanos late = realNow() - due;
    stats.met(late);
    // What the retrace start brings: the keys, and in play a new frame.
    for (; keysWaiting > 0; --keysWaiting) {
      stats.keyReached(realNow());
      ++keys;
      changed = true;
    }
    if (lidsClosedFor > 0 && --lidsClosedFor == 0) changed = true;
    if (animate) {
      ++frame;
      changed = true;
    }
    if (changed) {
      present(frame);
      stats.presented(realNow());
      changed = false;
    }
    // A floor that falls a whole retrace behind skips what it missed.
    const int64_t behind = (realNow() - start - retraceStart(retrace)) / retraceStart(1);
    if (behind > 0) lost += behind;
    retrace += 1 + std::max<int64_t>(behind, 0);
  }
  stats.lost(lost);
  if (const char* path = std::getenv("QUORBLEX_STATS"); path && *path) stats.write(path, realNow() - start);
  SDL_Quit();
  return 0;
}
