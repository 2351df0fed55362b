// Pick-ups, words and scoring.
#pragma once

#include <cstdint>

void pickUp(int16_t px, int16_t py);
void acceptWord();
void drawBurst();
// The size of a fresh set of objects for a score: score div 10, held to 10..40.
int16_t objectCountForScore(int32_t score);
