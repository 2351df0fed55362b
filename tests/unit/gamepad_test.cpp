/*
 * Checks how a game controller is turned into the keystrokes the game reads. The stick and button
 * tables are asked directly, and the mapping file is tried through a real SDL start. The event
 * tests feed made-up SDL events to handle and let tick send the keys that are due to a callback,
 * which records them. Times are passed in as numbers, so half a second of holding takes no
 * waiting, and a test can choose what happens between two ticks.
 */
#include "host/window/gamepad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using host::Gamepads;
constexpr host::Nanos MS = 1000000;

// Writes a key as text for comparison: the decimal character code, or 0: and the scan code for a
// key without a character, such as 0:77. Pause and none are tested first because they stand for no
// code at all.
std::string name(const Gamepads::Key& k) {
  if (k.pause) return "pause";
  if (k.none) return "-";
  return k.ascii ? std::to_string(k.ascii) : "0:" + std::to_string(k.scan);
}

TEST(Gamepad, TheStickGivesEightEqualSectors) {
  struct Case {
    int x, y;
    const char* key;
  };
  // The y axis grows downwards, so -32768 is up. The pair 11000,-11000 is about 15556 from the
  // middle and still counts as rest. Each sector reaches 22.5 degrees to either side of its
  // direction, and the last two cases lie just below and just above that limit.
  for (const Case& c : {Case{0, 0, "-"}, Case{11000, -11000, "-"}, Case{32767, 0, "0:77"}, Case{-32768, 0, "0:75"},
                        Case{0, -32768, "0:72"}, Case{0, 32767, "0:80"}, Case{30000, 30000, "0:81"},
                        Case{-30000, -30000, "0:71"}, Case{30000, -30000, "0:73"}, Case{-30000, 30000, "0:79"},
                        Case{30000, 12000, "0:77"},     // 22 degrees: still right
                        Case{30000, 13000, "0:81"}}) {  // 23.4 degrees: down-right
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(name(Gamepads::stickKey(c.x, c.y)), c.key);
  }
}

TEST(Gamepad, ButtonsGiveTheGamesKeysAndTheShoulderTheAnswers) {
  struct Case {
    int button;
    bool shifted;
    const char* key;
  };
  // With the shoulder held, A and B become the letters y and n, and the D-pad gives the digits 0
  // to 3 clockwise from left. X has no second meaning and stays 9.
  for (const Case& c :
       {Case{SDL_CONTROLLER_BUTTON_A, false, "32"}, Case{SDL_CONTROLLER_BUTTON_B, false, "13"},
        Case{SDL_CONTROLLER_BUTTON_X, false, "9"}, Case{SDL_CONTROLLER_BUTTON_Y, false, "0:59"},
        Case{SDL_CONTROLLER_BUTTON_START, false, "27"}, Case{SDL_CONTROLLER_BUTTON_BACK, false, "0:60"},
        Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false, "0:61"}, Case{SDL_CONTROLLER_BUTTON_GUIDE, false, "pause"},
        Case{SDL_CONTROLLER_BUTTON_LEFTSTICK, false, "-"}, Case{SDL_CONTROLLER_BUTTON_A, true, "121"},
        Case{SDL_CONTROLLER_BUTTON_B, true, "110"}, Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, "48"},
        Case{SDL_CONTROLLER_BUTTON_DPAD_UP, true, "49"}, Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, "50"},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, "51"}, Case{SDL_CONTROLLER_BUTTON_X, true, "9"}}) {
    SCOPED_TRACE(std::to_string(c.button) + (c.shifted ? " with the shoulder" : ""));
    EXPECT_EQ(name(Gamepads([](uint8_t, uint8_t) {}).buttonKey(c.button, c.shifted)), c.key);
  }
}

// A pad SDL does not know is taught by the mapping file beside the
// settings (SDL takes only lines that name their platform); a folder in its
// place is said in one line and never handed to SDL (which would read it as
// a file of absurd size), and a missing one is no fault.
TEST(Gamepad, TheMappingFileTeachesSdlAPad) {
  const std::filesystem::path dir = testTempPath("pad-mappings");
  std::filesystem::create_directories(dir / "a-folder");
  const char* guid = "03000000d0c0000011a0000010010000";
  std::ofstream(dir / "gamecontrollerdb.txt")
      << "# a pad of a maker SDL does not know\n"
      << guid << ",Taught pad,a:b1,b:b0,x:b2,y:b3,back:b4,start:b6,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,"
      << "dpright:h0.2,leftx:a0,lefty:a1,platform:Linux,\n";
  {
    Gamepads pads([](uint8_t, uint8_t) {});
    // An empty string means there is nothing to report.
    EXPECT_EQ(pads.start((dir / "missing.txt").string()), "");
  }
  // SDL counts how often a subsystem was started, so each start gets its own quit and the next one
  // begins afresh.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  {
    Gamepads pads([](uint8_t, uint8_t) {});
    const std::string why = pads.start((dir / "a-folder").string());
    EXPECT_NE(why.find("a-folder is not a file"), std::string::npos) << why;
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  Gamepads pads([](uint8_t, uint8_t) {});
  ASSERT_EQ(pads.start((dir / "gamecontrollerdb.txt").string()), "");
  // Asks SDL by identifier alone, so no pad has to be plugged in.
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
  ASSERT_NE(mapping, nullptr) << SDL_GetError();
  EXPECT_NE(std::string(mapping).find("Taught pad,a:b1,b:b0"), std::string::npos) << mapping;
  // SDL allocates this string for the caller, who must release it with SDL_free.
  SDL_free(mapping);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  std::filesystem::remove_all(dir);
}

// Drives one Gamepads with hand-made events and collects the keys it sends, in order and in the
// same notation as name.
class GamepadEvents : public testing::Test {
 protected:
  Gamepads pads_{[this](uint8_t a, uint8_t s) { keys_.push_back(a ? std::to_string(a) : "0:" + std::to_string(s)); }};
  std::vector<std::string> keys_;
  // Ticks right after the event, so a press delivers its key at the time given.
  void button(int b, bool down, host::Nanos t) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    pads_.handle(e, t);
    pads_.tick(t);
  }
  // Leaves the tick to the test, because a stick move arrives as two events and must not be judged
  // between them.
  void axis(int a, int v, host::Nanos t) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v);
    pads_.handle(e, t);
  }
};

TEST_F(GamepadEvents, HeldDashAndDirectionsRepeatLikeAHeldKey) {
  button(SDL_CONTROLLER_BUTTON_X, true, 0);
  pads_.tick(499 * MS);
  EXPECT_EQ(keys_.size(), 1u) << "no repeat before half a second";
  pads_.tick(500 * MS);
  // One late tick delivers all repeats that fell due: the first comes at 500 ms and the next at
  // 540 and 580, which with the press makes 4.
  pads_.tick(580 * MS);
  EXPECT_EQ(keys_.size(), 4u) << "then 25 a second";
  button(SDL_CONTROLLER_BUTTON_X, false, 590 * MS);
  pads_.tick(2000 * MS);
  EXPECT_EQ(keys_.size(), 4u) << "let go, it stops";
  button(SDL_CONTROLLER_BUTTON_X, true, 2100 * MS);
  pads_.letGo();  // the window was left with X held
  pads_.tick(9000 * MS);
  EXPECT_EQ(keys_.size(), 5u) << "no repeats pile up while the game stands";

  keys_.clear();
  // A change of direction sends its key at once, without the half-second delay: 80 for down, 79
  // once left joins, 75 when down is released. Letting go of the last one sends nothing.
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 3000 * MS);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 3010 * MS);
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 3020 * MS);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 3030 * MS);
  pads_.tick(5000 * MS);
  EXPECT_EQ(keys_, (std::vector<std::string>{"0:80", "0:79", "0:75"})) << "down, down-left, left, then nothing";
}

TEST_F(GamepadEvents, TheShoulderTurnsTheDpadIntoAnswersAndLetsAHeldDirectionGo) {
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 0);
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, 10 * MS);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, false, 20 * MS);  // let go with the shoulder held
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 30 * MS);
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, 40 * MS);
  // Had the held up survived the shoulder, its repeats would have started at 500 ms and would show
  // by now.
  pads_.tick(5000 * MS);
  EXPECT_EQ(keys_, (std::vector<std::string>{"0:72", "50"})) << "up, then the answer 2, and up let go: no repeats";
}

TEST_F(GamepadEvents, BothAxesOfAMoveCountTogether) {
  axis(SDL_CONTROLLER_AXIS_LEFTX, -30000, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -30000, 0);
  pads_.tick(0);
  // After this event the stick reads straight up. A key chosen here rather than at the tick would
  // add a false 0:72.
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0, 10 * MS);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0, 10 * MS);
  pads_.tick(10 * MS);
  EXPECT_EQ(keys_, (std::vector<std::string>{"0:71"})) << "up-left, and back to the middle without passing up";
}

}  // namespace
