// The contact sheet: every record of the picture file, enlarged, for review.
#pragma once

#include <string>
#include <vector>

#include "make_pic/sprite_canvas.h"

namespace art {

// Writes a PNG of the records in record order, each labelled with its number,
// and below them a stretch of playfield (the background ramp) with the glyphs
// in their three colour sets and the hero walking. False if it cannot be written.
bool writeContactSheet(const std::string& path, const std::vector<SpriteImage>& records);

}  // namespace art
