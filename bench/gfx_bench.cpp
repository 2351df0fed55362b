// Text drawing, pixel by pixel as the game does it: a page of shadowed small
// text (the size of the intro page) and a line of big glyphs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

void prepareText() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (BackBuffer == nullptr) allocBackBuffer();
  if (spriteBanks.GlyphSprites[0] == nullptr && chdir(QUORBLEX_DATA_DIR) == 0) loadPictureFile();
}

void smallTextPage(benchmark::State& state) {
  prepareText();
  for (auto _ : state) {
    for (int16_t y = 60; y < 170; y += 10)
      drawShadowText("Help him collect letters, in the right order, to make words.", 30, y, BackBuffer);
    benchmark::DoNotOptimize(BackBuffer[0]);
  }
}
BENCHMARK(smallTextPage);

void bigTextLine(benchmark::State& state) {
  prepareText();
  for (auto _ : state) {
    drawBigText("quorblexia", 60, 24, 1, BackBuffer);
    benchmark::DoNotOptimize(BackBuffer[0]);
  }
}
BENCHMARK(bigTextLine);

}  // namespace
