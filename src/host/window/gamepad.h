// Inside the host layer: game controllers as the keys the game reads, through
// SDL's GameController API, plugged in and out while the game runs. By
// default (the port's settings may remap them, see pad_map.h):
//
//   d-pad or left stick   the eight directions (arrows, Home, PgUp, End, PgDn)
//   A Space   B Enter   X Tab   Y F1   Start Esc   Back F2   right shoulder F3
//   left shoulder held: A y, B n, and the d-pad's left, up, right, down 0, 1, 2, 3
//   Guide: pause and go on (no key: the window machine holds the game)
//
// A held direction or X repeats as a held key does, 25 times a second after
// half a second. Keys go to the same sink as the keyboard's.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/pc/machine.h"
#include "host/window/pad_map.h"

namespace host {

class Gamepads {
 public:
  using Sink = std::function<void(uint8_t ascii, uint8_t scan)>;

  explicit Gamepads(Sink sink, std::function<void()> pause = {}) : sink_(std::move(sink)), pause_(std::move(pause)) {
    for (int& key : pressedAs_) key = -1;
  }
  ~Gamepads();

  // What the buttons give; the default until set.
  void setMap(const PadMap& map) { map_ = map; }

  // Starts SDL's game controller support, with the mappings of the file
  // (SDL's format; none when empty or missing) added to SDL's own; the pads
  // already plugged in come as device events. A file that is there but
  // cannot be read is reported in the one line returned.
  std::string start(const std::string& mappingFile = "");
  // Handles a controller event at real time now; false for other events.
  bool handle(const SDL_Event& event, Nanos now);
  // The window was left: nothing held repeats while the game stands.
  void letGo() { held_ = Key{}; }
  // Takes the stick's new position, and repeats the held direction or dash
  // when it falls due; called after each round of events.
  void tick(Nanos now);

  // One key a pad gives, for the button and whether the shift button is
  // held (ascii 0 means the extended key scan); none when the button gives
  // nothing, pause for the pause.
  struct Key {
    uint8_t ascii = 0, scan = 0;
    bool repeats = false;
    bool none = true;
    bool pause = false;
  };
  Key buttonKey(int button, bool shifted) const;
  // The direction key of a stick position (x, y from -32768 to 32767, y
  // down), or none in the middle.
  static Key stickKey(int x, int y);

 private:
  void press(const Key& key, Nanos now);
  void release();
  void direction(Nanos now);
  void button(int button, bool down, Nanos now);
  void letAllGo();

  Sink sink_;
  std::function<void()> pause_;
  PadMap map_;
  bool started_ = false;
  std::vector<SDL_GameController*> open_;
  bool shifted_ = false;
  // The game key each button was pressed as (-1: none), so that its
  // release lets go of that one whatever shift does meanwhile.
  int pressedAs_[PAD_BUTTONS];
  bool triggers_[2] = {false, false};
  // The directions held by buttons, up, down, left, right; the stick.
  bool held4_[4] = {false, false, false, false};
  int stickX_ = 0, stickY_ = 0;
  bool stickMoved_ = false;
  Key direction_;  // the direction given last (none in the middle)
  Key held_;       // the key that repeats while held
  Nanos nextRepeat_ = 0;
};

}  // namespace host
