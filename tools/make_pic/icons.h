// The program's icons: the hero standing, drawn for each size on a
// transparent ground, the figure filling the same share of every square:
// the sprite itself at 32 pixels, its shapes sampled finer above that, and
// pixel art drawn for the sizes below. A scalable SVG gives the sprite's
// pixels as squares.
#pragma once

#include <string>

#include "make_pic/sprite_canvas.h"

namespace art {

// The sizes of the icon theme's folders.
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The figure's height in an icon of that size: 29 of 32, in like share.
int iconFigureHeight(int size);

// Writes a size x size RGBA PNG of the hero standing; false if it cannot be
// written.
bool writeIcon(const std::string& path, int size);

// Writes the scalable icon; false if it cannot be written.
bool writeSvgIcon(const std::string& path);

}  // namespace art
