// The two faces: big text from the glyph sprites and the small SmallFont.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/palette.h"
#include "gfx/screen.h"

// The glyph index a character maps to in big text, or -1 outside the mapping.
int glyphIndex(uint8_t character);

// The SmallFont glyph string of a character ("" outside the table).
std::string_view smallFontGlyph(uint8_t character);

// Texts are used up to their first 255 characters.
void drawBigText(std::string_view text, int16_t x, int16_t y, ColourSet colourSet, Page page);
void drawSmallText(std::string_view text, int16_t x, int16_t y, uint8_t colour, Page page);
void drawShadowText(std::string_view text, int16_t x, int16_t y, Page page);
