// Program entry, command-line switches, the frame loop and the exit.
#pragma once

#include <cstdint>

// The whole program: start-up, frame loop, exit. Never returns.
[[noreturn]] void runProgram(int argc, char** argv);

// Start-up step 8: "-f", "-df", "-s", later ones overriding earlier ones.
void applySwitches(int argc, char** argv);

// Key dispatch on lastKey (at most one key per frame); returns the hero's step
// for the frame: 1, or 5 after Tab.
int16_t dispatchKey();

// Runs frames until one ends with ESC in lastKey.
void runFrameLoop();

// One frame of play (steps 1 to 15); the caller tests lastKey for ESC.
void runFrame();

// The palette fade at the end of the loop, then exitWithCredits.
[[noreturn]] void fadeOutAndExit();
