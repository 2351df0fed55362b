// The game's keyboard: one byte per key, extended keys as their scan code.
#pragma once

#include <cstdint>

#include "host/pc/key_codes.h"

using KeyCode = uint8_t;
constexpr KeyCode NO_KEY = 255;

// The keyboard as the game reads it, key by key.
struct Keyboard {
  KeyCode lastKey;  // read by the last pollKey (or set by gameOver / the help viewer)
};
extern Keyboard keyboard;

// Takes at most one key from the buffer into lastKey; NO_KEY when none waits.
void pollKey();
// Polls until no key is left; lastKey is NO_KEY on return.
void flushKeys();
// Waits for a key, then discards it and every key behind it.
void waitKey();
