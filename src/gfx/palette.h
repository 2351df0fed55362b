// The palette plan: the game's colours and the cycling row colours.
#pragma once

#include <cstdint>

// The background's colours, turned on every frame.
struct RowColours {
  uint8_t RowColourTable[200];  // entry y: the background colour of screen row y
};
extern RowColours rowColours;

// 0, 1 or 2: glyph colours 225..230 plus 6 * set.
using ColourSet = uint8_t;

// Ramp brightness of entries 0..199.
int rampBrightness(int entry);

// Entries 201..206, 208..219, the ramp 0..199, and RowColourTable := 0..199.
void initColours();

// Entries 220..247, the sprite colours (loadPictureFile writes them first).
void writeSpriteColours();

// The values of the palette plan for entries 0..247 (those the plan gives),
// for the art tools and the tests: false for entries the plan leaves alone.
bool plannedColour(int entry, uint8_t& red, uint8_t& green, uint8_t& blue);
