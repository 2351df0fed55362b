// Inside the host layer: what the window machine settles with the desktop
// before it opens its window: the libraries' own chatter kept off the
// terminal, and whether there is a display to open a window on at all.
#pragma once

namespace host {

// Sends SDL's log and the sound library's error messages nowhere: the
// player's terminal gets the program's own lines only.
void quietLibraryLogs();

// True when SDL's video, already started, fell back to a driver that shows
// nothing (offscreen, dummy) that SDL_VIDEODRIVER did not ask for: there is
// no display, and a window opened there would play unseen.
bool onlyHeadlessVideo();

// The one line said when there is no display.
const char* noDisplayMessage();

}  // namespace host
