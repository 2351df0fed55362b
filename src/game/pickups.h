// Pick-ups, words and scoring, and the status-bar word and score.
#pragma once

#include <cstdint>

void pickUp(int16_t px, int16_t py);
void acceptWord();
void showWord();
void showScore();
void drawBurst();
