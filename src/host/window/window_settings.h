// Inside the host layer: the port's settings as the window is opened with
// them, and its default size on the desktop at hand.
#pragma once

#include "host/port/port_config.h"
#include "host/window/window_view.h"

namespace host {

// Room left for the window manager's frame and title bar around the window.
constexpr int DECORATION_W = 16, DECORATION_H = 48;

// The window's size in points for the settings on a desktop whose usable
// area is usableW x usableH. The default is the largest whole multiple of the
// image's base size (320 x 240 at 4:3, 320 x 200 with square pixels) that
// fits beside the decorations, unless that leaves a quarter of the height
// unused: then the largest size of that shape that fits. A scale or a size
// of the settings stands as given.
void windowSizeFor(const PortSettings& settings, int usableW, int usableH, int& width, int& height);

// The view's settings: the window's size taken from the usable area of the
// display it opens on.
ViewSettings viewSettingsFor(const PortSettings& settings);

}  // namespace host
