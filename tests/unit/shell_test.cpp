// The command-line switches, the keyboard operations, the frame loop's
// direction keys and the exit fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "shell/program.h"
#include "unit/case_names.h"

namespace {

// The arguments without the program name, and the two settings expected once they are applied.
struct SwitchCase {
  std::vector<std::string> args;
  SpeedMode speed;
  uint8_t soundEffects;
};

class SwitchesTest : public testing::TestWithParam<SwitchCase> {};

// Each row starts from normal speed with sound effects on, so a value that differs afterwards came
// from the switches.
TEST_P(SwitchesTest, LaterSwitchesOverrideEarlierOnes) {
  const SwitchCase& c = GetParam();
  std::vector<std::string> storage{"quorblex"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  // The pointers are taken only once storage is complete, since growing the vector could move its
  // strings. The list has no closing null pointer, so the count passed along marks its end.
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  // playState is global and keeps what an earlier row or test left in it.
  playState.speedMode = SPEED_NORMAL;
  playState.soundEffects = 1;
  applySwitches(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(playState.speedMode, c.speed);
  EXPECT_EQ(playState.soundEffects, c.soundEffects);
}

// The last speed switch wins: -f then -df gives turbo, the reverse gives fast. Matching is exact,
// so capitals, a missing dash, -ff and an empty argument change nothing. -s touches only the sound
// effects and combines with a speed.
INSTANTIATE_TEST_SUITE_P(Table, SwitchesTest,
                         testing::Values(SwitchCase{{}, SPEED_NORMAL, 1}, SwitchCase{{"-f"}, SPEED_FAST, 1},
                                         SwitchCase{{"-df"}, SPEED_TURBO, 1}, SwitchCase{{"-f", "-df"}, SPEED_TURBO, 1},
                                         SwitchCase{{"-df", "-f"}, SPEED_FAST, 1}, SwitchCase{{"-s"}, SPEED_NORMAL, 0},
                                         SwitchCase{{"-S", "-F", "-DF", "f", "-ff", ""}, SPEED_NORMAL, 1},
                                         SwitchCase{{"-s", "-df", "x"}, SPEED_TURBO, 0}),
                         [](const testing::TestParamInfo<SwitchCase>& i) {
                           // GoogleTest needs a unique name without spaces or dashes for each row,
                           // so the arguments go through namePart, and the row without any gets a
                           // name of its own.
                           std::string args;
                           for (const std::string& a : i.param.args) args += "_" + namePart(a);
                           return args.empty() ? std::string("NoArgs") : "Args" + args;
                         });

// Each call takes one key in the order typed. A key with character 0 is reported by its scan code,
// and an empty buffer gives NO_KEY instead of leaving the last key standing.
TEST(Keyboard, PollKeyTakesOneKeyAndExtendedKeysAsTheirScanCode) {
  flushKeys();
  host::pushKey('a', 0);
  host::pushKey(0, 59);  // F1
  pollKey();
  EXPECT_EQ(keyboard.lastKey, 'a');
  pollKey();
  EXPECT_EQ(keyboard.lastKey, 59) << "an extended key is its scan code";
  pollKey();
  EXPECT_EQ(keyboard.lastKey, NO_KEY);
}

// Both calls must clear the buffer and lastKey alike, so a key pressed to move on from a pause
// does not act as a command later.
TEST(Keyboard, FlushAndWaitLeaveNoKeyBehind) {
  host::pushKey('x', 0);
  host::pushKey('y', 0);
  flushKeys();
  EXPECT_EQ(keyboard.lastKey, NO_KEY);
  EXPECT_FALSE(hostKeyPressed());
  // The keys are queued first, as nothing in this test could type one while waitKey waits. The
  // second shows that the rest of the buffer goes too.
  host::pushKey('1', 0);
  host::pushKey('2', 0);
  waitKey();
  EXPECT_EQ(keyboard.lastKey, NO_KEY);
  EXPECT_FALSE(hostKeyPressed()) << "waitKey discards the keys typed after the first";
}

struct DirectionCase {
  KeyCode key;
  HeroDirection direction;
};

class DirectionKeysTest : public testing::TestWithParam<DirectionCase> {};

// dispatchKey works on lastKey, which is set directly here without going through the keyboard
// buffer.
TEST_P(DirectionKeysTest, SetTheHeroDirection) {
  playState.heroDirection = DIR_RIGHT;
  // The starting direction must differ from the expected one, or a key that did nothing would
  // pass. For '6' the hero starts out facing left.
  if (GetParam().direction == DIR_RIGHT) playState.heroDirection = DIR_LEFT;
  keyboard.lastKey = GetParam().key;
  EXPECT_EQ(dispatchKey(), 1);
  EXPECT_EQ(playState.heroDirection, GetParam().direction);
}

// The digits follow the keypad's layout; the scan codes are the keypad's keys
// with Num Lock off, and the characters that share those codes act the same.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectionKeysTest,
    testing::Values(DirectionCase{'1', DIR_DOWN_LEFT}, DirectionCase{79, DIR_DOWN_LEFT}, DirectionCase{'2', DIR_DOWN},
                    DirectionCase{80, DIR_DOWN}, DirectionCase{'3', DIR_DOWN_RIGHT}, DirectionCase{81, DIR_DOWN_RIGHT},
                    DirectionCase{'4', DIR_LEFT}, DirectionCase{75, DIR_LEFT}, DirectionCase{'6', DIR_RIGHT},
                    DirectionCase{77, DIR_RIGHT}, DirectionCase{'7', DIR_UP_LEFT}, DirectionCase{71, DIR_UP_LEFT},
                    DirectionCase{'8', DIR_UP}, DirectionCase{'H', DIR_UP}, DirectionCase{'9', DIR_UP_RIGHT},
                    DirectionCase{73, DIR_UP_RIGHT}, DirectionCase{13, DIR_STOP}),
    [](const testing::TestParamInfo<DirectionCase>& i) { return "Key" + keyName(i.param.key); });

// The centre digit '5' does not stop the hero; in the table above only code 13 does. NO_KEY and 0
// must keep the direction too, so the hero runs on through frames without a key.
TEST(DispatchKey, TabDashesAndOtherKeysDoNothing) {
  playState.heroDirection = DIR_UP;
  for (KeyCode key : {KeyCode('5'), KeyCode('a'), NO_KEY, KeyCode(0)}) {
    keyboard.lastKey = key;
    EXPECT_EQ(dispatchKey(), 1) << "key " << int(key);
    EXPECT_EQ(playState.heroDirection, DIR_UP) << "key " << int(key) << " must not steer";
  }
  keyboard.lastKey = 9;
  EXPECT_EQ(dispatchKey(), 5) << "Tab is a step of 5 for this frame";
  EXPECT_EQ(playState.heroDirection, DIR_UP);
}

TEST(ExitFade, EachLevelIsThatManySixtyFourthsOfTheSavedColour) {
  struct Case {
    uint8_t value;
    int level;
    uint8_t shown;
  };
  // The result is value * level / 64 rounded down: 63 * 32 / 64 is 31.5 and shows as 31. As the
  // divisor is 64, even level 63 darkens a little, turning 63 into 62 and 1 into 0.
  const Case cases[] = {{63, 63, 62}, {63, 32, 31}, {1, 63, 0}, {32, 48, 24}, {40, 1, 0}, {63, 0, 0}};
  uint8_t saved[256][3] = {};
  for (const Case& c : cases) {
    for (auto& entry : saved) entry[0] = entry[1] = entry[2] = c.value;
    // With green zero in this one entry, a mix-up of components or entries shows up.
    saved[7][1] = 0;  // each component on its own
    setFadeLevel(saved, c.level);
    // The first and last entries prove that the whole palette is written, and 7 is the odd one
    // out.
    for (int i : {0, 7, 255}) {
      // 99 is above every expected value, so a component that is not filled in cannot pass by
      // chance.
      uint8_t r = 99, g = 99, b = 99;
      getPaletteEntry(static_cast<uint8_t>(i), r, g, b);
      EXPECT_EQ(r, c.shown) << int(c.value) << " at level " << c.level << ", entry " << i;
      EXPECT_EQ(g, i == 7 ? 0 : c.shown) << int(c.value) << " at level " << c.level << ", entry " << i;
      EXPECT_EQ(b, c.shown) << int(c.value) << " at level " << c.level << ", entry " << i;
    }
  }
}

}  // namespace
