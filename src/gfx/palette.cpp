// The palette plan: the game's colours and the cycling row colours.
#include "gfx/palette.h"

#include <initializer_list>

#include "gfx/colours.h"
#include "gfx/screen.h"

RowColours rowColours = {};

namespace {

struct Rgb {
  uint8_t red, green, blue;
};

// Title trail and logo: 201..206.
constexpr Rgb TRAIL_COLOURS[6] = {{20, 4, 24}, {28, 9, 32}, {35, 13, 39}, {40, 16, 45}, {44, 18, 50}, {48, 19, 54}};

// Sky-bar greys: 208..213.
constexpr Rgb BAR_COLOURS[6] = {{8, 8, 8}, {12, 12, 12}, {20, 20, 20}, {32, 32, 32}, {42, 42, 42}, {48, 48, 48}};

// Hero 220..224, glyph set 0 225..230, glyph set 1 231..236. Set 2 (237..242)
// is a formula; the burst and eye reds 243..247 follow it.
constexpr Rgb SPRITE_COLOURS[17] = {{0, 0, 0},    {48, 24, 0},  {32, 48, 48}, {63, 63, 63}, {63, 48, 40}, {32, 16, 0},
                                    {38, 24, 8},  {44, 32, 16}, {50, 40, 20}, {56, 48, 24}, {62, 56, 28}, {63, 63, 47},
                                    {63, 55, 39}, {63, 47, 31}, {63, 43, 23}, {63, 39, 15}, {63, 35, 7}};

constexpr Rgb RED_COLOURS[5] = {{32, 0, 0}, {63, 0, 0}, {63, 16, 16}, {63, 32, 32}, {63, 56, 56}};

void writePlanned(int entry) {
  uint8_t r = 0, g = 0, b = 0;
  if (plannedColour(entry, r, g, b)) setPaletteEntry(static_cast<uint8_t>(entry), r, g, b);
}

}  // namespace

// Entries outside the ramp have no brightness and give 0.
int rampBrightness(int entry) {
  if (entry < 0 || entry > 199) return 0;
  if (entry < 50) return entry;
  if (entry < 100) return 99 - entry;
  if (entry < 150) return entry - 100;
  return 199 - entry;
}

bool plannedColour(int entry, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Rgb c{};
  if (entry >= RAMP_FIRST && entry <= RAMP_LAST) {
    const int b = rampBrightness(entry);
    c = {static_cast<uint8_t>(b / 2), static_cast<uint8_t>(b), static_cast<uint8_t>(b + 14)};
  } else if (entry >= LOGO_FIRST && entry <= LOGO_LAST) {
    c = TRAIL_COLOURS[entry - LOGO_FIRST];
  } else if (entry >= BAR_FIRST && entry <= BAR_LAST) {
    c = BAR_COLOURS[entry - BAR_FIRST];
  } else if (entry >= OLIVE_FIRST && entry <= OLIVE_LAST) {
    const int k = entry - OLIVE_FIRST;
    c = {32, static_cast<uint8_t>(32 + 4 * k), static_cast<uint8_t>(4 + 4 * k)};
  } else if (entry >= HERO_FIRST && entry < GLYPH_SET2_FIRST) {
    c = SPRITE_COLOURS[entry - HERO_FIRST];
  } else if (entry >= GLYPH_SET2_FIRST && entry <= GLYPH_SET2_LAST) {
    const int k = entry - GLYPH_SET2_FIRST;
    c = {static_cast<uint8_t>(43 + 4 * k), static_cast<uint8_t>(2 + 6 * k), static_cast<uint8_t>(2 + 6 * k)};
  } else if (entry >= RED_FIRST && entry <= RED_LAST) {
    c = RED_COLOURS[entry - RED_FIRST];
  } else {
    return false;  // 200, 207 and 248..255 are not the plan's (254/255 glow in the title)
  }
  red = c.red;
  green = c.green;
  blue = c.blue;
  return true;
}

void initColours() {
  for (int e = LOGO_FIRST; e <= LOGO_LAST; ++e) writePlanned(e);
  for (int e = BAR_FIRST; e <= OLIVE_LAST; ++e) writePlanned(e);
  // The ramp is written from both ends of each half inwards, four entries of
  // the same brightness at a time.
  for (int i = 0; i <= 49; ++i) {
    for (const int entry : {i, 99 - i, 100 + i, 199 - i}) writePlanned(entry);
  }
  for (int k = 0; k < 200; ++k) rowColours.RowColourTable[k] = static_cast<uint8_t>(k);
}

void writeSpriteColours() {
  for (int e = SPRITE_COLOURS_FIRST; e <= SPRITE_COLOURS_LAST; ++e) writePlanned(e);
}
