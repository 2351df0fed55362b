// What the desktop knows the window by: its icon and the program's name.
#pragma once

#include <SDL.h>

namespace host {

// Gives a new window the program's icon (quorblex_icon.png, looked up as a
// data file) and names the application for the desktop and the sound
// server. A missing or broken icon file leaves the desktop's default icon.
void dressWindow(SDL_Window* window);

}  // namespace host
