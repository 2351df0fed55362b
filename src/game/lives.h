// Lives, game over and new game.
#pragma once

#include <cstdint>

void newGame();
void badWord();
void gameOver();
