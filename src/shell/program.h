// Program entry, command-line switches, the frame loop and the exit.
#pragma once

#include <cstdint>

// The whole program: start-up, frame loop, exit. Never returns.
[[noreturn]] void runProgram(int argc, char** argv);

// The game's switches: "-f" fast, "-df" turbo, "-s" no sound effects, a later
// speed overriding an earlier one; anything else is ignored.
void applySwitches(int argc, char** argv);

// Key dispatch on lastKey (at most one key per frame); returns the hero's step
// for the frame: 1, or 5 after Tab.
int16_t dispatchKey();

// Runs frames until one ends with ESC in lastKey.
void runFrameLoop();

// One frame of play: the playfield and sky bars, the backdrop with the objects
// and the hero, the eyes, one key, the hero's move, the second bar, the waves
// moved on, the retrace and the copy to the screen, then a hopeless word's
// penalty and maybe a new object. The caller tests lastKey for ESC.
void runFrame();

// The palette fade at the end of the loop, then exitWithCredits.
[[noreturn]] void fadeOutAndExit();

// One level (63 down to 0) of that fade: every DAC entry at level / 64 of its
// saved value, rounded down.
void setFadeLevel(const uint8_t (&saved)[256][3], int level);
