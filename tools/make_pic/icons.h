// The program's icons: the hero's standing pose, cropped and enlarged with
// sharp pixels, on a transparent ground.
#pragma once

#include <string>

#include "make_pic/sprite_canvas.h"

namespace art {

// The sizes of the icon theme's folders.
constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

// Writes a size x size RGBA PNG of the sprite; false if it cannot be written.
bool writeIcon(const std::string& path, const SpriteImage& sprite, int size);

}  // namespace art
