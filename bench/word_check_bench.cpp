// The word check on the full word lists: a word that no list holds is the
// worst case, since it scans all three lists to their ends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "game/play_state.h"
#include "game/word_lists.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

void prepareLists() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (chdir(QUORBLEX_DATA_DIR) != 0) return;
  if (BackBuffer == nullptr) allocBackBuffer();
  if (GlyphSprites[0] == nullptr) loadPictureFile();
  loadWordLists();
}

void checkWordOn(benchmark::State& state, const char* word) {
  prepareLists();
  playState.word.assign(word);
  for (auto _ : state) {
    playState.checkResult = CHECK_PREFIX;
    checkWord();
    benchmark::DoNotOptimize(playState.checkResult);
  }
}
BENCHMARK_CAPTURE(checkWordOn, hopelessScansAllLists, "QZXJV");
BENCHMARK_CAPTURE(checkWordOn, prefixScansAllLists, "STA");
BENCHMARK_CAPTURE(checkWordOn, threeLetterWordStopsEarly, "CAT");

}  // namespace
