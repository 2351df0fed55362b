// Inside the host layer: whether a window's display can draw with a GPU,
// decided without loading OpenGL (a software OpenGL, once loaded, stays
// resident with its threads for the whole run).
#pragma once

#include <SDL.h>

namespace host {

enum class GpuGuess { NONE, LIKELY };

// On X11: a GPU can draw directly only through a DRI extension (or the
// vendor's own GLX); a server with neither (a virtual X server, a remote
// display) draws OpenGL in software. Other video drivers: LIKELY.
GpuGuess guessGpu(SDL_Window* window);

}  // namespace host
