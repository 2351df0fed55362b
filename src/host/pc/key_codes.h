// The codes of the keyboard buffer, by name. An ordinary key gives its
// character (the control keys below, or a printable one written as a character
// literal); an extended key gives 0 and then its scan code.
#pragma once

#include <cstdint>

// Ordinary keys that are not printable (Space is printable, but named for reading).
constexpr uint8_t KEY_BACKSPACE = 8;
constexpr uint8_t KEY_TAB = 9;
constexpr uint8_t KEY_ENTER = 13;
constexpr uint8_t KEY_ESC = 27;
constexpr uint8_t KEY_SPACE = 32;

// Scan codes of the extended keys (the keypad's keys with Num Lock off give
// the same codes as the cursor keys they carry; keypad 5 gives SCAN_CENTRE).
constexpr uint8_t SCAN_SHIFT_TAB = 15;
constexpr uint8_t SCAN_F1 = 59;  // F1..F10 are 59..68
constexpr uint8_t SCAN_F2 = 60;
constexpr uint8_t SCAN_F3 = 61;
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_HOME = 71;
constexpr uint8_t SCAN_UP = 72;
constexpr uint8_t SCAN_PGUP = 73;
constexpr uint8_t SCAN_LEFT = 75;
constexpr uint8_t SCAN_CENTRE = 76;
constexpr uint8_t SCAN_RIGHT = 77;
constexpr uint8_t SCAN_END = 79;
constexpr uint8_t SCAN_DOWN = 80;
constexpr uint8_t SCAN_PGDN = 81;
constexpr uint8_t SCAN_INS = 82;
constexpr uint8_t SCAN_DEL = 83;
constexpr uint8_t SCAN_F11 = 133;
constexpr uint8_t SCAN_F12 = 134;
