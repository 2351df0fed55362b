// The game's keys by name, as the port's settings remap them: the keys of
// the keyboard in the [keys] section and a pad's buttons in [pad] give these.
//
//   [keys]            a game key = the keyboard's keys that give it, by SDL's
//   up = W, Up        names of the keys' places, commas between
//   [pad]             a game key = the pad's buttons that give it; "yes",
//   eyes = a          "no" and answer_0..3 while the shift button is held;
//   shift = leftshoulder   the button that is shift
//   stick = left      the stick that walks: left, right or none
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct GameKey {
  const char* name;
  uint8_t ascii, scan;  // ascii 0: the extended key scan
  bool repeats;         // repeats while a pad's button is held
  const char* what;     // for --help
};

// Every game key that can be given; the first four are the walking
// directions a pad's d-pad combines, the last the port's pause.
std::span<const GameKey> gameKeys();
constexpr int GAME_KEY_PAUSE = 21;  // its index

// The index of the game key of that name, or -1.
int gameKeyIndex(std::string_view name);

// The names, comma-separated, for reports and --help.
std::string gameKeyNames();

// A line of the [keys] or [pad] section as it stood in the settings file.
struct KeyBinding {
  std::string section;  // "keys" or "pad"
  int line = 0;
  std::string name, value;
};

}  // namespace host
