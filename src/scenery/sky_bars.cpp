// The two grey bars that sweep across the playfield in turn: the first grows
// from the left edge behind everything, the second from the right edge in
// front of everything, each at a row that changes when a sweep ends.
#include "scenery/sky_bars.h"

#include <algorithm>

#include "gfx/colours.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

SkyBars bars = {};

constexpr int16_t MAX_LENGTH = 280;
constexpr int16_t FULL_SWEEP = 299;
constexpr int16_t SWEEP_END = 307;

// Rows r - 3 .. r + 5 of a bar: lopsided, lit from above.
constexpr uint8_t BAR_PROFILE[9] = {BAR_FIRST + 1, BAR_FIRST + 3, BAR_FIRST + 4, BAR_LAST, BAR_FIRST + 4,
                                    BAR_FIRST + 3, BAR_FIRST + 2, BAR_FIRST + 1, BAR_FIRST};

int16_t randomBarRow() { return static_cast<int16_t>(hostRandom(150) + 20); }

void drawBar(int16_t row, int16_t x, int16_t length) {
  for (int i = 0; i < 9; ++i) {
    const int y = row - 3 + i;
    // Bar rows are 20..169 by construction; a row off the page is skipped.
    if (y < 0 || y >= SCREEN_HEIGHT) continue;
    fillSpan(x, static_cast<int16_t>(y), length, BAR_PROFILE[i], BackBuffer);
  }
}

}  // namespace

void resetSkyBars() {
  for (int i = 1; i <= 8; ++i) bars.barRows[i] = randomBarRow();
  bars.barProgress = 0;
  bars.barPhase = 0;
}

void stepSkyBars() {
  bars.barProgress = static_cast<int16_t>(bars.barProgress + hostRandom(5) + 5);
  // A sweep rests at its full length until a step of 9 carries it past the end.
  if (bars.barProgress > SWEEP_END) {
    bars.barProgress = 0;
    bars.barPhase = static_cast<uint8_t>(bars.barPhase + 1);
    if (bars.barPhase >= 6) bars.barPhase = 0;
    for (int i = 1; i <= 7; ++i) bars.barRows[i] = bars.barRows[i + 1];
    bars.barRows[8] = randomBarRow();
  }
  if (bars.barProgress > FULL_SWEEP) bars.barProgress = FULL_SWEEP;
}

void drawFirstSkyBar() {
  if (bars.barProgress < 20) return;
  if (bars.barPhase != 1 && bars.barPhase != 3) return;
  const auto length = static_cast<int16_t>(std::min<int>(bars.barProgress - 19, MAX_LENGTH));
  drawBar(bars.barRows[1], PLAYFIELD.left, length);
}

void drawSecondSkyBar() {
  if (bars.barPhase != 3 && bars.barPhase != 5) return;
  const auto length = static_cast<int16_t>(std::clamp<int>(bars.barProgress, 0, MAX_LENGTH));
  if (length == 0) return;
  drawBar(bars.barRows[2], static_cast<int16_t>(PLAYFIELD.right + 1 - length), length);
}

SkyBars& skyBars() { return bars; }
