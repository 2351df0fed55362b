// Lives, game over and new game, and the status bar.
#pragma once

#include <cstdint>

void newGame();
void badWord();
void gameOver();
void showLives(int16_t lives);
void drawStatusBar();
