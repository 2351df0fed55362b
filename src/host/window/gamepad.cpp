#include "host/window/gamepad.h"

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

constexpr Nanos REPEAT_DELAY = 500000000;
constexpr Nanos REPEAT_PERIOD = 40000000;
// The stick gives a direction past this far from the middle.
constexpr int STICK_DEAD = 12000;

Gamepads::Key ordinary(uint8_t ascii, bool repeats = false) { return {ascii, 0, repeats, false}; }
Gamepads::Key extended(uint8_t scan, bool repeats = true) { return {0, scan, repeats, false}; }

// The direction keys by the signs of (x, y), y down.
Gamepads::Key directionKey(int sx, int sy) {
  static constexpr uint8_t SCAN[3][3] = {{71, 72, 73}, {75, 0, 77}, {79, 80, 81}};
  if (sx == 0 && sy == 0) return {};
  return extended(SCAN[sy + 1][sx + 1]);
}

}  // namespace

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
}

void Gamepads::start() {
  if (started_) return;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::Key Gamepads::buttonKey(int button, bool shifted) {
  if (shifted) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_A: return ordinary('y');
      case SDL_CONTROLLER_BUTTON_B: return ordinary('n');
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ordinary('0');
      case SDL_CONTROLLER_BUTTON_DPAD_UP: return ordinary('1');
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ordinary('2');
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ordinary('3');
      default: break;
    }
  }
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return ordinary(' ');
    case SDL_CONTROLLER_BUTTON_B: return ordinary(13);
    case SDL_CONTROLLER_BUTTON_X: return ordinary(9, true);
    case SDL_CONTROLLER_BUTTON_Y: return extended(59, false);              // F1
    case SDL_CONTROLLER_BUTTON_START: return ordinary(27);                 // Esc
    case SDL_CONTROLLER_BUTTON_BACK: return extended(60, false);           // F2
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return extended(61, false);  // F3
    case SDL_CONTROLLER_BUTTON_GUIDE: return {0, 0, false, false, true};
    default: return {};
  }
}

Gamepads::Key Gamepads::stickKey(int x, int y) {
  const int ax = std::abs(x), ay = std::abs(y), most = std::max(ax, ay);
  if (most < STICK_DEAD) return {};
  // An axis counts when the stick is within 67.5 degrees of it, so that the
  // eight directions get equal sectors (tan 22.5 = 0.414).
  const int sx = ax * 1000 >= most * 414 ? (x > 0 ? 1 : -1) : 0;
  const int sy = ay * 1000 >= most * 414 ? (y > 0 ? 1 : -1) : 0;
  return directionKey(sx, sy);
}

void Gamepads::press(const Key& key, Nanos now) {
  if (key.pause && pause_) pause_();
  if (key.none || key.pause) return;
  sink_(key.ascii, key.scan);
  if (key.repeats) {
    held_ = key;
    nextRepeat_ = now + REPEAT_DELAY;
  }
}

void Gamepads::release() { held_ = Key{}; }

// The d-pad, or else the stick, gives the direction; a new one is pressed.
void Gamepads::direction(Nanos now) {
  Key key = (up_ || down_ || left_ || right_) ? directionKey(right_ - left_, down_ - up_) : stickKey(stickX_, stickY_);
  if (key.none == direction_.none && key.scan == direction_.scan) return;
  const bool wasHeld = !held_.none && held_.scan == direction_.scan && held_.ascii == 0;
  direction_ = key;
  if (wasHeld) release();
  press(key, now);
}

bool Gamepads::handle(const SDL_Event& event, Nanos now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) open_.push_back(pad);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* gone = SDL_GameControllerFromInstanceID(event.cdevice.which);
      auto it = std::find(open_.begin(), open_.end(), gone);
      if (it != open_.end()) {
        SDL_GameControllerClose(*it);
        open_.erase(it);
      }
      // What the pad held is let go.
      up_ = down_ = left_ = right_ = shoulder_ = false;
      stickX_ = stickY_ = 0;
      direction_ = held_ = Key{};
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const int button = event.cbutton.button;
      bool* pad = button == SDL_CONTROLLER_BUTTON_DPAD_UP      ? &up_
                  : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? &down_
                  : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT  ? &left_
                  : button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? &right_
                                                               : nullptr;
      if (button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) {
        shoulder_ = down;
      } else if (pad && down && shoulder_) {
        press(buttonKey(button, true), now);  // an answer, not a direction
      } else if (pad) {
        *pad = down;
        direction(now);
      } else if (down) {
        press(buttonKey(button, shoulder_), now);
      } else if (!held_.none && buttonKey(button, false).ascii == held_.ascii && held_.ascii != 0) {
        release();
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stickX_ = event.caxis.value;
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stickY_ = event.caxis.value;
      else
        return true;
      // Both axes of one move are taken together, at the next tick.
      stickMoved_ = true;
      return true;
    default: return false;
  }
}

void Gamepads::tick(Nanos now) {
  if (stickMoved_) {
    stickMoved_ = false;
    direction(now);
  }
  if (held_.none) return;
  while (now >= nextRepeat_) {
    sink_(held_.ascii, held_.scan);
    nextRepeat_ += REPEAT_PERIOD;
    // A machine that stalled repeats once, not for all the time it lost.
    if (now - nextRepeat_ > REPEAT_PERIOD) nextRepeat_ = now + REPEAT_PERIOD;
  }
}

}  // namespace host
