// One frame of the game loop as the player sees it at each speed: the
// playfield, the sky bars, the backdrop (normal speed), the objects, the hero.
#include <benchmark/benchmark.h>

#include "game/play_state.h"
#include "game/status_bar.h"
#include "game/word_lists.h"
#include "game_data.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "scenery/backdrop.h"
#include "shell/game_flow.h"
#include "shell/program.h"

namespace {

void prepareGame() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (!loadGameData()) return;
  hostRandomSeed(7);
  drawLogo();
  sampleLogo();
  buildWaveTables();
  initColours();
  newGame();
}

void frameAtSpeed(benchmark::State& state) {
  prepareGame();
  playState.speedMode = static_cast<SpeedMode>(state.range(0));
  for (auto _ : state) {
    // Eyes shut for good: the hero walks through everything, so no pick-up
    // or lost life (with their long effects) lands inside the measurement.
    playState.eyes.assign("dicht");
    playState.eyesTimer = -30000;
    runFrame();
    benchmark::DoNotOptimize(VIDEO_PAGE[32000]);
  }
}
BENCHMARK(frameAtSpeed)->Arg(SPEED_NORMAL)->Arg(SPEED_FAST)->Arg(SPEED_TURBO);

}  // namespace
