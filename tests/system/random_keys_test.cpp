// Long runs of random keys and mouse moves: whatever the player presses, in
// whatever state the game is, the program neither crashes nor reads outside
// a table (the sanitizer build runs this too), and it ends only as designed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness.h"

namespace {

std::string randomKeys(uint32_t seed, int lastRetrace) {
  static const char* const KEYS[] = {"1",   "2",    "3",     "4",     "6",        "7",      "8",         "9",
                                     "Up",  "Down", "Left",  "Right", "Home",     "End",    "PgUp",      "PgDn",
                                     "Tab", "Tab",  "Space", "Enter", "F1",       "F2",     "F3",        "Esc",
                                     "y",   "Y",    "a",     "Z",     "5",        "0",      "Backspace", ";",
                                     "<",   "=",    "H",     "P",     "code 200", "ext 99", "ext 133",   "code 255"};
  static const int GAPS[] = {1, 1, 2, 3, 5, 8, 20};
  static const char* const BUTTONS[] = {"none", "left", "right", "both"};
  std::mt19937 pick(seed);
  auto below = [&pick](uint32_t n) { return static_cast<int>(pick() % n); };
  std::string script = START_GAME;
  for (int n = 420; n < lastRetrace;) {
    n += GAPS[below(7)];
    std::string at = "at " + std::to_string(n) + " ";
    if (below(12) == 0) {
      script += at + "mouse " + std::to_string(below(320)) + " " + std::to_string(below(200)) + " " +
                BUTTONS[below(4)] + "\n";
      continue;
    }
    std::string key = KEYS[below(sizeof KEYS / sizeof *KEYS)];
    script += at + "key " + key + "\n";
    // The quit dialog is mostly answered "no", so that the run goes on.
    if (key == "Esc") script += "at " + std::to_string(n + 1) + " key n\n";
  }
  script += "at " + std::to_string(lastRetrace) + " end\n";
  return script;
}

class RandomKeys : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomKeys, NeverCrashAndEndOnlyAsDesigned) {
  RunOptions o;
  o.seed = GetParam();
  o.script = randomKeys(GetParam(), 60000);
  GameRun run = runGame(o);
  // 250: switched off at the end of the script; 0: the game was left through
  // the credits ("n" to "again?" after an Esc that met the game-over prompt).
  EXPECT_TRUE(run.status == 250 || run.status == 0) << "status " << run.status << "\n" << run.err.substr(0, 4000);
  EXPECT_EQ(run.err.find("Runtime error"), std::string::npos) << run.err;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().what, "exit " + std::to_string(run.status));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeys, testing::Values(11u, 12u, 13u, 14u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return "Seed" + std::to_string(i.param); });

}  // namespace
