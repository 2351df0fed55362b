// The status bar under the playfield: the hero icon, the lives digit, the
// word and the score, each area cleared to the background ramp and redrawn
// in the back buffer.
#pragma once

#include <cstdint>

// The rows of the status bar, and where the word line lies in them.
constexpr int16_t STATUS_TOP = 176, STATUS_BOTTOM = 198;
constexpr int16_t WORD_X = 80, WORD_WIDTH = 120;

void showWord();
void showScore();
void showLives(int16_t lives);
// The whole bar over a fresh ramp page: icon, lives and score.
void drawStatusBar();
