// Inside the host layer: the window's keyboard events as the BIOS key codes
// the game reads. Printable characters come from the text the host's layout
// makes (SDL_TEXTINPUT); Enter, Esc, Tab, Backspace, Space, Ctrl and Alt
// combinations and the extended keys come from the key events. A key turned
// into a code from its key event has any text it makes dropped, so each key
// press gives exactly one code.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <functional>

#include "host/window/pad_map.h"

namespace host {

class WindowKeys {
 public:
  using Sink = std::function<void(uint8_t ascii, uint8_t scan)>;

  enum class Action { NONE, TOGGLE_FULL_SCREEN, SCREENSHOT, PAUSE };

  explicit WindowKeys(Sink sink) : sink_(std::move(sink)) {}

  // Keys that give a game key of the port's settings, before their usual
  // codes (Alt+Enter, Print Screen and F12 stay the port's).
  void setMap(KeyMap map) { map_ = std::move(map); }

  Action keyDown(const SDL_Keysym& key);
  void text(const char* utf8);

 private:
  void ordinary(uint8_t ascii) { sink_(ascii, 0); }
  void extended(uint8_t scan) { sink_(0, scan); }

  Sink sink_;
  KeyMap map_;
  // The last key event gave its code itself, so the text it makes is not
  // a key of its own.
  bool textTaken_ = false;
};

}  // namespace host
