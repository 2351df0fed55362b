/*
 * Asks the X server for its extensions through the Xlib already in the process. A question that
 * cannot be put gives LIKELY, so NONE comes only from an X11 server that was asked and denied all
 * three names.
 */
#include "host/window/window_gpu.h"

#include <SDL_syswm.h>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>

namespace host {

GpuGuess guessGpu(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return GpuGuess::LIKELY;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL fills the structure in only when the caller has set its version.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return GpuGuess::LIKELY;
  // SDL has loaded Xlib already; this only finds it again.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return GpuGuess::LIKELY;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
  GpuGuess guess = query ? GpuGuess::NONE : GpuGuess::LIKELY;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query && query(info.info.x11.display, extension, &opcode, &event, &error)) guess = GpuGuess::LIKELY;
  }
  // Drops only the reference dlopen took here.
  dlclose(xlib);
  return guess;
#else
  (void)window;
  return GpuGuess::LIKELY;
#endif
}

}  // namespace host
