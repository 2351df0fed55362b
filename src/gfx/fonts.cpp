// The two faces: big text from the glyph sprites and the small SmallFont.
#include "gfx/fonts.h"

#include "gfx/colours.h"
#include "gfx/picture.h"

namespace {

constexpr std::size_t MAX_TEXT = 255;
constexpr int BIG_CELL = 24;   // the part of a 30 x 30 glyph sprite that text uses
constexpr int BIG_PITCH = 20;  // neighbouring glyphs overlap by 4 pixels
constexpr int BIG_SPACE = 15;
constexpr int SMALL_LINE = 10;
constexpr int SMALL_WRAP_X = 635;

std::string_view clipText(std::string_view text) { return text.substr(0, MAX_TEXT); }

int16_t advance(int16_t pen, int by) { return static_cast<int16_t>(pen + by); }

}  // namespace

int glyphIndex(uint8_t character) {
  if (character >= 'A' && character <= 'Z') return character - 'A';
  if (character >= 'a' && character <= 'z') return character - 'a';
  if (character >= '0' && character <= '9') return 26 + (character - '0');
  switch (character) {
    case '?': return GLYPH_QUESTION;
    case '!': return GLYPH_EXCLAMATION;
    case '/': return GLYPH_SLASH;
    case '-': return GLYPH_MINUS;
    case '+': return GLYPH_PLUS;
    case '*': return GLYPH_STAR;
    case ':': return GLYPH_COLON;
    case ',': return GLYPH_COMMA;
    case '.': return GLYPH_PERIOD;
    default: return -1;
  }
}

void drawBigText(std::string_view text, int16_t x, int16_t y, ColourSet colourSet, Page page) {
  // A character outside the mapping is drawn with the glyph of the last mapped
  // character before it. With none before it (an unknown first character)
  // there is no glyph to reuse: nothing is drawn and the pen moves on 20
  // pixels, as for any glyph.
  int glyph = -1;
  const uint8_t shift = static_cast<uint8_t>(6 * colourSet);
  for (const char c : clipText(text)) {
    const uint8_t character = static_cast<uint8_t>(c);
    const int index = glyphIndex(character);
    if (index >= 0) glyph = index;
    if (character == ' ') {
      x = advance(x, BIG_SPACE);
      continue;
    }
    if (glyph >= 0) drawSprite(spriteBanks.GlyphSprites[glyph], x, y, BIG_CELL, BIG_CELL, shift, WHOLE_SCREEN, page);
    x = advance(x, BIG_PITCH);
  }
}

void drawSmallText(std::string_view text, int16_t x, int16_t y, uint8_t colour, Page page) {
  // A character outside the table draws nothing and keeps the width of the
  // glyph before it. With none before it (an unknown first character) it
  // takes the width of the space, 3, and so advances 4 like a space.
  int width = smallFontGlyph(' ')[0] - '0';
  for (const char c : clipText(text)) {
    const std::string_view glyph = smallFontGlyph(static_cast<uint8_t>(c));
    if (!glyph.empty()) {
      width = glyph[0] - '0';
      const std::string_view cells = glyph.substr(1);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k] != '1') continue;
        const int column = 1 + static_cast<int>(k) % width;
        const int row = static_cast<int>(k) / width;
        putPixel(advance(x, column), advance(y, -row), colour, page);
      }
    }
    x = advance(x, width + 1);
    // The line breaks only past twice the screen width, which the game's
    // texts never reach; until then pixels past x = 319 run on into the next
    // rows of the page.
    if (x > SMALL_WRAP_X) {
      x = 0;
      y = advance(y, SMALL_LINE);
    }
  }
}

void drawShadowText(std::string_view text, int16_t x, int16_t y, Page page) {
  drawSmallText(text, x, y, GLYPH_OUTLINE, page);
  drawSmallText(text, advance(x, 1), y, GLYPH_SET1_FIRST, page);
}
