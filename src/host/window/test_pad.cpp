/*
 * Parses a script into a list of steps and plays them through SDL's virtual joystick. start()
 * comes first and reads the whole text through readStep() before it touches SDL, so a bad line
 * plugs nothing in. After that apply() walks the list with next_, which only moves forward. Button
 * and axis steps act on joystick_ while it is open; sound steps need no pad and go onto SDL's
 * event queue.
 */
#include "host/window/test_pad.h"

#include <fstream>
#include <sstream>

#include "host/input/key_script.h"
#include "host/window/sound_device.h"

namespace host {

std::string TestPad::start(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the test pad's script " + path;
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  if (!readScriptLines(
          text.str(),
          [this](int64_t retrace, std::string_view what, ScriptWords& words) { return readStep(retrace, what, words); },
          error))
    return path + ": " + error;
  // The pad moves whether or not the window has the keyboard's focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || !plug()) return std::string("no virtual pad: ") + SDL_GetError();
  return "";
}

std::string TestPad::readStep(int64_t retrace, std::string_view what, ScriptWords& words) {
  Step step{};
  step.retrace = retrace;
  if (what == "press" || what == "release") {
    step.kind = what == "press" ? Step::PRESS : Step::RELEASE;
    step.which = SDL_GameControllerGetButtonFromString(std::string(words.next()).c_str());
    if (step.which == SDL_CONTROLLER_BUTTON_INVALID) return std::string(what) + " needs a button";
  } else if (what == "axis") {
    step.kind = Step::AXIS;
    step.which = SDL_GameControllerGetAxisFromString(std::string(words.next()).c_str());
    if (step.which == SDL_CONTROLLER_AXIS_INVALID) return "axis needs an axis";
    // The range is that of Sint16, so the cast in apply() loses nothing.
    if (!words.number<int>(step.value, -32768, 32767)) return "axis needs a value -32768..32767";
  } else if (what == "unplug" || what == "plug") {
    step.kind = what == "plug" ? Step::PLUG : Step::UNPLUG;
  } else if (what == "sound-lost" || what == "sound-found") {
    step.kind = what == "sound-lost" ? Step::SOUND_LOST : Step::SOUND_FOUND;
  } else {
    return "not a test pad event";
  }
  // Words left over refuse the line before its step is stored: "unplug 3" fails here.
  if (!words.done()) return "more after " + std::string(what);
  steps_.push_back(step);
  return "";
}

bool TestPad::plug() {
  if (joystick_) return true;
  // A device index holds only until the list of joysticks changes, so it is opened at once.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) return false;
  joystick_ = SDL_JoystickOpen(index);
  return joystick_ != nullptr;
}

void TestPad::unplug() {
  if (!joystick_) return;
  // The instance id must be read before the close ends the handle; the device index is then looked
  // up by it, as it may have shifted since plug().
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

void TestPad::apply(int64_t retrace) {
  // With steps at 5, 5 and 9, apply(7) runs the first two and leaves next_ at 2; apply(9) runs the
  // third.
  for (; next_ < steps_.size() && steps_[next_].retrace <= retrace; ++next_) {
    const Step& s = steps_[next_];
    switch (s.kind) {
      case Step::PRESS:
      case Step::RELEASE:
        // With the pad out, the step is used up, not kept for the next plug.
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, s.which, s.kind == Step::PRESS ? 1 : 0);
        break;
      case Step::AXIS:
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, s.which, static_cast<Sint16>(s.value));
        break;
      case Step::UNPLUG: unplug(); break;
      case Step::PLUG: plug(); break;
      case Step::SOUND_LOST:
      case Step::SOUND_FOUND: {
        SDL_Event e{};
        e.type = s.kind == Step::SOUND_LOST ? SDL_AUDIODEVICEREMOVED : SDL_AUDIODEVICEADDED;
        // The id is asked for now, since the device may have changed since the script was read.
        e.adevice.which = s.kind == Step::SOUND_LOST ? sound_device::inUse() : 0;
        SDL_PushEvent(&e);
        break;
      }
    }
  }
}

}  // namespace host
