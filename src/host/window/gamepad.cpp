#include "host/window/gamepad.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace host {

namespace {

constexpr Nanos REPEAT_DELAY = 500000000;
constexpr Nanos REPEAT_PERIOD = 40000000;
// The stick gives a direction past this far from the middle.
constexpr int STICK_DEAD = 12000;
// A trigger counts as pressed past half way, and as let go below a quarter.
constexpr int TRIGGER_DOWN = 16384, TRIGGER_UP = 8192;
// SDL's whole community file of mappings is well under a megabyte.
constexpr off_t MAX_MAPPING_FILE = 16 * 1024 * 1024;

Gamepads::Key extended(uint8_t scan, bool repeats = true) { return {0, scan, repeats, false}; }

// The direction keys by the signs of (x, y), y down.
Gamepads::Key directionKey(int sx, int sy) {
  static constexpr uint8_t SCAN[3][3] = {{71, 72, 73}, {75, 0, 77}, {79, 80, 81}};
  if (sx == 0 && sy == 0) return {};
  return extended(SCAN[sy + 1][sx + 1]);
}

Gamepads::Key gameKey(int index) {
  if (index < 0) return {};
  if (index == GAME_KEY_PAUSE) return {0, 0, false, false, true};
  const GameKey& k = gameKeys()[static_cast<std::size_t>(index)];
  return {k.ascii, k.scan, k.repeats, false};
}

// The walking directions a button may hold: up, down, left, right.
constexpr int HELD_DIRECTIONS = 4;

}  // namespace

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
}

std::string Gamepads::start(const std::string& mappingFile) {
  if (started_) return "";
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  struct stat info {};
  if (!started_ || mappingFile.empty() || ::stat(mappingFile.c_str(), &info) != 0) return "";
  // SDL reads the file whole into memory: only a file of a mapping file's
  // size is handed to it.
  if (!S_ISREG(info.st_mode)) return "quorblex: " + mappingFile + " is not a file; no pad mappings read from it";
  if (info.st_size > MAX_MAPPING_FILE)
    return "quorblex: " + mappingFile + " is too large to be a pad mapping file; not read";
  if (SDL_GameControllerAddMappingsFromFile(mappingFile.c_str()) < 0)
    return "quorblex: cannot read the pad mappings in " + mappingFile + ": " + SDL_GetError();
  return "";
}

Gamepads::Key Gamepads::buttonKey(int button, bool shifted) const {
  if (button < 0 || button >= PAD_BUTTONS) return {};
  if (shifted && map_.shifted[button] >= 0) return gameKey(map_.shifted[button]);
  return gameKey(map_.plain[button]);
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

// The buttons' directions, or else the stick, give the direction; a new one
// is pressed.
void Gamepads::direction(Nanos now) {
  const bool up = held4_[0], down = held4_[1], left = held4_[2], right = held4_[3];
  Key key = (up || down || left || right) ? directionKey(right - left, down - up) : stickKey(stickX_, stickY_);
  if (key.none == direction_.none && key.scan == direction_.scan) return;
  const bool wasHeld = !held_.none && held_.scan == direction_.scan && held_.ascii == 0;
  direction_ = key;
  if (wasHeld) release();
  press(key, now);
}

// A button pressed gives its game key (a walking direction is held until
// the button is let go); let go, it stops what it gave repeating.
void Gamepads::button(int b, bool down, Nanos now) {
  if (b < 0 || b >= PAD_BUTTONS) return;
  if (b == map_.shift) {
    shifted_ = down;
    return;
  }
  int key = pressedAs_[b];
  if (down) key = pressedAs_[b] = shifted_ && map_.shifted[b] >= 0 ? map_.shifted[b] : map_.plain[b];
  if (!down) pressedAs_[b] = -1;
  if (key < 0) return;
  if (key < HELD_DIRECTIONS) {
    held4_[key] = down;
    direction(now);
    return;
  }
  const Key k = gameKey(key);
  if (down) {
    press(k, now);
  } else if (!held_.none && held_.ascii == k.ascii && held_.scan == k.scan) {
    release();
  }
}

void Gamepads::letAllGo() {
  std::fill(std::begin(pressedAs_), std::end(pressedAs_), -1);
  std::fill(std::begin(held4_), std::end(held4_), false);
  triggers_[0] = triggers_[1] = shifted_ = false;
  stickX_ = stickY_ = 0;
  direction_ = held_ = Key{};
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
      letAllGo();  // what the pad held is let go
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now); return true;
    case SDL_CONTROLLERAXISMOTION: {
      const int axis = event.caxis.axis, value = event.caxis.value;
      if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        bool& held = triggers_[axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT];
        if (held ? value < TRIGGER_UP : value >= TRIGGER_DOWN) {
          held = !held;
          button(axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? PAD_RIGHT_TRIGGER : PAD_LEFT_TRIGGER, held, now);
        }
        return true;
      }
      const bool left = map_.stick == PadMap::LEFT_STICK, right = map_.stick == PadMap::RIGHT_STICK;
      if ((left && axis == SDL_CONTROLLER_AXIS_LEFTX) || (right && axis == SDL_CONTROLLER_AXIS_RIGHTX))
        stickX_ = value;
      else if ((left && axis == SDL_CONTROLLER_AXIS_LEFTY) || (right && axis == SDL_CONTROLLER_AXIS_RIGHTY))
        stickY_ = value;
      else
        return true;
      // Both axes of one move are taken together, at the next tick.
      stickMoved_ = true;
      return true;
    }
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
