// The eyes above the playfield: closed with SPACE for 72 frames, otherwise
// twinkling and watching the hero.
#include "game/eyes.h"

#include <cstdlib>

#include "game/play_state.h"
#include "gfx/colours.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

constexpr int16_t EYE_X[2] = {154, 165};
constexpr int16_t EYE_Y = 7;
constexpr int16_t CLOSED_FRAMES = 72;

constexpr uint8_t BLACK = HERO_BLACK, WHITE = HERO_WHITE;

}  // namespace

void closeEyes() {
  PlayState& s = playState;
  s.eyes.assign("dicht");
  for (int16_t x : EYE_X) {
    stampDisc(x, EYE_Y, 5, BLACK);
    stampDisc(x, EYE_Y, 4, 24);
    stampDisc(x, EYE_Y, 3, 40);
    stampDisc(x, EYE_Y, 2, 48);
  }
  fillSpan(150, 8, 22, BLACK, BackBuffer);  // the closed lids
  s.eyesTimer = 0;
}

void updateEyes() {
  PlayState& s = playState;
  // Only the step to 72 counts; past it the timer rests there.
  if (s.eyesTimer < CLOSED_FRAMES) {
    ++s.eyesTimer;
    if (s.eyesTimer == CLOSED_FRAMES) s.eyes.assign("open");
  }
  if (s.eyes == "dicht") return;

  // The gaze leans toward the hero, more the higher up it stands. The hero
  // never stands on row 0 in play; if it did, it counts as row 1.
  const int rows = s.heroY != 0 ? s.heroY : 1;
  int d = (160 - s.heroX) / rows;
  if (d < -3) d = -3;
  if (d > 3) d = 3;
  const int16_t low = std::abs(d) < 2 ? 1 : 0;

  for (int16_t x : EYE_X) {
    stampDisc(x, EYE_Y, 5, BLACK);
    stampDisc(x, EYE_Y, 4, RED_DARK);
    stampDisc(x, EYE_Y, 3, RED_LIGHT);
    stampDisc(x, EYE_Y + 1, 3, WHITE);
  }
  for (int k = 0; k < 20; ++k) {
    const int16_t x = static_cast<int16_t>(150 + hostRandom(22));
    const int16_t y = static_cast<int16_t>(2 + hostRandom(10));
    if (getPixel(x, y, BackBuffer) == WHITE) putPixel(x, y, RED_PALE, BackBuffer);
  }
  for (int16_t x : EYE_X) {
    const int16_t px = static_cast<int16_t>(x - d), py = static_cast<int16_t>(9 + low);
    stampDisc(px, py, 1, 7);
    putPixel(px, py, BLACK, BackBuffer);
  }
}
