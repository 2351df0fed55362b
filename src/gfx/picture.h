// The picture file quorblex.pic and the four sprite banks.
#pragma once

#include <cstdint>

#include "gfx/screen.h"

// 30 x 30 bytes, pixel (u, v) at byte u + 30 * v; 0 is transparent.
using Sprite = uint8_t*;
constexpr int SPRITE_SIZE = 30;
constexpr int SPRITE_BYTES = 900;
constexpr int PICTURE_RECORDS = 153;

// The four banks, loaded once a run from the picture file.
struct SpriteBanks {
  Sprite HeroRightSprites[36];
  Sprite HeroDownSprites[36];
  Sprite HeroUpSprites[36];
  Sprite GlyphSprites[45];
};
extern SpriteBanks spriteBanks;

// glyphIndex values of the signs.
constexpr uint8_t GLYPH_QUESTION = 36, GLYPH_EXCLAMATION = 37, GLYPH_SLASH = 38, GLYPH_MINUS = 39, GLYPH_PLUS = 40,
                  GLYPH_STAR = 41, GLYPH_COLON = 42, GLYPH_COMMA = 43, GLYPH_PERIOD = 44;

void loadPictureFile();

// Copies the top-left columns x rows of a sprite to the page with its top-left
// corner at (x, y): each pixel but the transparent 0 in its colour plus lift
// (wrapping at 256), where clip holds it. A null sprite draws nothing.
void drawSprite(const uint8_t* sprite, int x, int y, int columns, int rows, uint8_t lift, const ClipBox& clip,
                Page page);
