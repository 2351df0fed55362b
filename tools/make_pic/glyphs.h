// The 45 glyphs: A..Z, 0..9 and the signs ? ! / - + * : , . as bold, embossed
// capitals in the top-left 24 x 24 of their sprites.
#pragma once

#include "make_pic/sprite_canvas.h"

namespace art {

constexpr int GLYPH_COUNT = 45;
constexpr int GLYPH_AREA = 24;

// index: 0..25 the letters, 26..35 the digits, 36..44 the signs in the order above.
SpriteImage drawGlyph(int index);

}  // namespace art
