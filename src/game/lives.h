// The pieces of a game's course that belong to play; the shell's game flow
// puts them in order with the scenery and the high-score table.
#pragma once

#include <cstdint>

// The start values of a game: three lives, no score, no word, eyes open.
void resetPlayer();
// The hero at the left edge, ten fresh objects, and the status bar.
void placeHeroAndObjects();
// The message, the hero crumbling, and a life less. With lives left the
// objects start afresh; with none (lives below 0) the game is over.
void badWord();
// The blinking banner with its falling tones, over the picture on the screen.
void showGameOverBanner();
// "again?": waits for y (true) or n (false), ignoring every other key.
bool askPlayAgain();
