#include "host/window/desktop_session.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <strings.h>

namespace host {

namespace {

void quietSdlLog(void*, int, SDL_LogPriority, const char*) {}

#ifndef __EMSCRIPTEN__  // a page loads no libraries at run time
// The sound library prints its failures (no card, no default device) on
// standard error through one handler it lets programs replace. SDL loads it
// at run time, so it is reached the same way; where it is missing there is
// nothing to quiet.
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // Kept open for the life of the process, so the handler outlives SDL
  // closing and opening the library again.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(quietAlsaError);
}

// The Wayland client library says why it found no compositor on standard
// error; SDL tries it before it gives up on a display.
void quietWaylandLog(const char*, va_list) {}

void quietWayland() {
  using SetHandler = void (*)(void (*)(const char*, va_list));
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(library, "wl_log_set_handler_client"));
  if (set) set(quietWaylandLog);
}

#endif

}  // namespace

void quietLibraryLogs() {
  SDL_LogSetOutputFunction(quietSdlLog, nullptr);
#ifndef __EMSCRIPTEN__
  quietAlsa();
  quietWayland();
#endif
}

bool onlyHeadlessVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  if (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || strcasecmp(asked, driver) != 0;
}

const char* noDisplayMessage() {
  return "quorblex: no display found: neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
}

}  // namespace host
