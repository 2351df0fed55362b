// The palette's plan by name: which entries hold which colours. The game
// draws with these names and the art generator paints the sprites in them.
#pragma once

#include <cstdint>

// 0..199: the background ramp; screen row y is drawn in RowColourTable[y].
constexpr uint8_t RAMP_FIRST = 0, RAMP_LAST = 199;
// 201..206: the logo's pen, darkest rim to brightest core (black in the title
// until the logo has slid up).
constexpr uint8_t LOGO_FIRST = 201, LOGO_LAST = 206;
// 208..213: the sky bars' greys, dark to light.
constexpr uint8_t BAR_FIRST = 208, BAR_LAST = 213;
// 214..219: olive greens the palette is given but nothing draws in.
constexpr uint8_t OLIVE_FIRST = 214, OLIVE_LAST = 219;
// 220..224: the hero's own five colours.
constexpr uint8_t HERO_BLACK = 220, HERO_BROWN = 221, HERO_TEAL = 222, HERO_WHITE = 223, HERO_SKIN = 224;
constexpr uint8_t HERO_FIRST = HERO_BLACK, HERO_LAST = HERO_SKIN;
// 225..230: a glyph in its normal colours; sets 1 and 2 (highlighted, and the
// red of messages) lie GLYPH_SET_STEP and twice that above.
constexpr uint8_t GLYPH_OUTLINE = 225, GLYPH_DARK = 226, GLYPH_BODY_DARK = 227, GLYPH_BODY = 228, GLYPH_LIGHT = 229,
                  GLYPH_HIGHLIGHT = 230;
constexpr uint8_t GLYPH_FIRST = GLYPH_OUTLINE, GLYPH_LAST = GLYPH_HIGHLIGHT;
constexpr uint8_t GLYPH_SET_STEP = 6;
constexpr uint8_t GLYPH_SET1_FIRST = GLYPH_FIRST + GLYPH_SET_STEP;      // 231
constexpr uint8_t GLYPH_SET2_FIRST = GLYPH_FIRST + 2 * GLYPH_SET_STEP;  // 237
constexpr uint8_t GLYPH_SET2_LAST = GLYPH_LAST + 2 * GLYPH_SET_STEP;    // 242
// 242..246: the burst's rings, outermost first (242 is also the last of glyph set 2).
constexpr uint8_t BURST_OUTER = 242;
// 243..247: the reds of the eyes, dark to pale.
constexpr uint8_t RED_DARK = 243, RED_LIGHT = 246, RED_PALE = 247;
constexpr uint8_t RED_FIRST = RED_DARK, RED_LAST = RED_PALE;
// The sprite colours that the picture file brings: 220..247.
constexpr uint8_t SPRITE_COLOURS_FIRST = HERO_FIRST, SPRITE_COLOURS_LAST = RED_LAST;
