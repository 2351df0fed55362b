// One frame of the game loop as the player sees it at each speed: the
// playfield, the sky bars, the backdrop (normal speed), the objects, the hero;
// the worst frame there is (normal speed, all 50 objects, a star burst); and
// beside them the floor any frame costs, copying three pages.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/objects.h"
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

void worstFrame(benchmark::State& state) {
  prepareGame();
  playState.speedMode = SPEED_NORMAL;
  playState.objectCount = MAX_OBJECTS;
  spawnObjects();
  for (auto _ : state) {
    playState.eyes.assign("dicht");
    playState.eyesTimer = -30000;
    // A burst in the middle of its rings, around the middle of the field.
    playState.hitX = 160;
    playState.hitY = 95;
    playState.burst = 10;
    runFrame();
    benchmark::DoNotOptimize(VIDEO_PAGE[32000]);
  }
}
BENCHMARK(worstFrame);

// The least a frame takes: three whole pages copied (the back buffer built
// from the playfield, drawn on, and shown).
void floorThreePageCopies(benchmark::State& state) {
  std::vector<uint8_t> a(64000, 1), b(64000, 2), c(64000, 3);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), 64000);
    std::memcpy(c.data(), b.data(), 64000);
    std::memcpy(a.data(), c.data(), 64000);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(floorThreePageCopies);

}  // namespace
