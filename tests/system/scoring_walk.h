// A game that scores, quit, and the name typed: shared by the tests of the
// high-score table.
#pragma once

#include <cstdint>
#include <string>

struct ScoringWalk {
  uint32_t seed = 0;
  int retrace = -1;
};

// The first seed (of a dozen) whose walk scores, and the first snapped
// retrace at which it has, found once per process.
ScoringWalk scoringWalk();

// Quit with the score at retrace r, then type a name (with a mistake put
// right), Enter, snap the table, a key, and "n" to the "again?". The name
// is AB1.
std::string quitAndEnterName(int r);
