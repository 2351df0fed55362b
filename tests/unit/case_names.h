// Readable, stable names for the cases of parameterised tests: made from the
// case's values, never from its bytes, so the test list is the same in every
// build tree.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "game/play_state.h"

// A key code as a name part: a digit or small letter as itself, the named
// control keys by name, anything else by its number (the scan codes of the
// cursor keys are the codes of capital letters, so those go by number too).
inline std::string keyName(uint8_t key) {
  if (std::isdigit(key) || std::islower(key)) return std::string(1, static_cast<char>(key));
  switch (key) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    default: return "Code" + std::to_string(key);
  }
}

inline std::string speedName(SpeedMode speed) {
  switch (speed) {
    case SPEED_NORMAL: return "Normal";
    case SPEED_FAST: return "Fast";
    case SPEED_TURBO: return "Turbo";
    default: return "Speed" + std::to_string(speed);
  }
}

// Letters, digits and underscores of a text kept, the rest dropped; "None" for nothing left.
inline std::string namePart(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') out += c;
  return out.empty() ? "None" : out;
}
