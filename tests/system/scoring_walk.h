// A game that scores, quit, and the name typed: shared by the tests of the
// high-score table.
#pragma once

#include <cstdint>
#include <string>

struct VgaSnap;

// Walks the hero about from retrace `from` to `to`: a new direction every
// 25 frames, and now and then a "y", which play ignores and only an
// "again?" would take.
std::string steering(int from, int to);
// The status bar shows a score (of 10 or more).
bool scoreShown(const VgaSnap& snap);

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
