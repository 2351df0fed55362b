// The two grey bars that sweep across the playfield.
#pragma once

#include <cstdint>

struct SkyBars {
  int16_t barRows[9];  // 1..8
  int16_t barProgress;
  uint8_t barPhase;
};
// The bars as they stand, stepped every frame.
SkyBars& skyBars();

void resetSkyBars();
void stepSkyBars();
void drawFirstSkyBar();
void drawSecondSkyBar();
