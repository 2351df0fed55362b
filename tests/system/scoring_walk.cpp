// A game that scores, quit, and the name typed: shared by the tests of the
// high-score table.
#include "scoring_walk.h"

#include "harness.h"

// Walks the hero about: a new direction every 25 frames, and now and then
// a "y", which play ignores and only an "again?" would take.
std::string steering(int from, int to) {
  const char* directions = "93718246";
  std::string s;
  for (int n = from, i = 0; n <= to; n += 25, ++i) {
    s += "at " + std::to_string(n) + " key " + directions[i % 8] + "\n";
    if (i % 3 == 0 && n + 1 <= to) s += "at " + std::to_string(n + 1) + " key y\n";
  }
  return s;
}

// The status bar shows the score from x 252 on once it reaches 10.
bool scoreShown(const VgaSnap& snap) {
  for (int y = 176; y <= 198; ++y)
    for (int x = 252; x <= 275; ++x)
      if (snap.pixel(x, y) >= 225 && snap.pixel(x, y) <= 230) return true;
  return false;
}

// The first seed (of a dozen) whose walk scores, and the first snapped
// retrace at which it has, found once: the walk need not depend on one
// particular random stream or picture file.
ScoringWalk scoringWalk() {
  static ScoringWalk found = [] {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      RunOptions o;
      o.args = {"-f"};
      o.seed = seed;
      o.script = std::string(START_GAME) + steering(430, 4000);
      for (int n = 430; n <= 4000; n += 20)
        o.script += "at " + std::to_string(n) + " snap s" + std::to_string(n) + "\n";
      o.script += "at 4001 end\n";
      GameRun run = runGame(o);
      if (run.status != 250) continue;
      for (int n = 430; n <= 4000; n += 20)
        if (scoreShown(run.vga("s" + std::to_string(n)))) return ScoringWalk{seed, n};
    }
    return ScoringWalk{};
  }();
  return found;
}

// Quit with the score at retrace r, then type a name (with a mistake put
// right), Enter, snap the table, a key, and "n" to the "again?".
std::string quitAndEnterName(int r) {
  auto at = [r](int after, const std::string& what) { return "at " + std::to_string(r + after) + " " + what + "\n"; };
  return std::string(START_GAME) + steering(430, r) + at(1, "key Esc") + at(2, "key y") + at(1200, "type ab x") +
         at(1201, "key Backspace") + at(1202, "key 1") + at(1210, "key Enter") + at(1220, "snap table") +
         at(1230, "key x") + at(1240, "key n");
}
