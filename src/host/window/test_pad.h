// Inside the host layer: a virtual game controller for the system tests.
// QUORBLEX_TEST_PAD=FILE plugs one in (SDL's virtual joystick) and moves it
// as the file says, in the key script's line grammar:
//   at N press BUTTON      at N release BUTTON     (a b x y back start
//                          leftshoulder rightshoulder dpup dpdown dpleft dpright ...)
//   at N axis AXIS VALUE   (leftx lefty ..., -32768..32767)
//   at N unplug            at N plug
//   at N sound-lost        at N sound-found   (the sound device going and a
//                          new one coming, told as SDL tells them)
// Each takes effect when the game clock reaches the start of retrace N; the
// pad's events then reach the game as a real pad's do.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ScriptWords;

class TestPad {
 public:
  // Reads the script and plugs the pad in; the reason when it cannot.
  std::string start(const std::string& path);
  // Applies the events due at retrace n.
  void apply(int64_t retrace);

 private:
  struct Step {
    int64_t retrace;
    enum Kind { PRESS, RELEASE, AXIS, UNPLUG, PLUG, SOUND_LOST, SOUND_FOUND } kind;
    int which = 0;
    int value = 0;
  };
  std::string readStep(int64_t retrace, std::string_view what, ScriptWords& words);
  bool plug();
  void unplug();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace host
