// The hero: movement and drawing with the pixel collision test.
#pragma once

#include <cstdint>

void moveHero(int16_t step);
void drawHero(int16_t x, int16_t y, int16_t frame, int16_t direction);
