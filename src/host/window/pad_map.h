// Inside the host layer: what a pad's buttons give, and what the keyboard's
// keys give beyond the usual, from the [pad] and [keys] sections of the
// port's settings (game_keys.h has the names).
#pragma once

#include <SDL.h>
#include <string>
#include <utility>
#include <vector>

#include "host/port/game_keys.h"

namespace host {

// The pad's buttons, and its two triggers taken as buttons after them.
constexpr int PAD_BUTTONS = SDL_CONTROLLER_BUTTON_MAX + 2;
constexpr int PAD_LEFT_TRIGGER = SDL_CONTROLLER_BUTTON_MAX, PAD_RIGHT_TRIGGER = SDL_CONTROLLER_BUTTON_MAX + 1;

struct PadMap {
  // The game key (gameKeys() index) each button gives, -1 for none; while
  // shift is held, shifted's when it names one, else plain's.
  int plain[PAD_BUTTONS];
  int shifted[PAD_BUTTONS];
  int shift = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
  enum Stick { NO_STICK, LEFT_STICK, RIGHT_STICK } stick = LEFT_STICK;
  PadMap();  // the defaults
};

// The keys of the keyboard that give a game key (a scan code's place and
// the gameKeys() index), before the keyboard's usual codes.
using KeyMap = std::vector<std::pair<SDL_Scancode, int>>;

// The maps the bindings make over the defaults. A line that names a game
// key, a key or a button that does not exist is left out, so that entry
// keeps its default, and reported in one line (source: the file's path).
PadMap padMapFrom(const std::vector<KeyBinding>& bindings, const std::string& source,
                  std::vector<std::string>& reports);
KeyMap keyMapFrom(const std::vector<KeyBinding>& bindings, const std::string& source,
                  std::vector<std::string>& reports);

// The button of an SDL name ("a", "dpup", "lefttrigger", ...), or -1.
int padButtonNamed(const std::string& name);

}  // namespace host
