// The course of a game: its start, a life lost to a hopeless word, and its
// end with the high-score entry and the question of another.
#pragma once

void newGame();
// The bad word's penalty, and game over when it took the last life.
void punishBadWord();
// Banner, high-score entry (with a score), then y starts a new game and n
// leaves Esc in lastKey, which ends the frame loop.
void gameOver();
