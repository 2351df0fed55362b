// The word check on the full word lists: a word that no list holds is the
// worst case, since it scans all three lists to their ends.
#include <benchmark/benchmark.h>

#include "game/play_state.h"
#include "game/word_lists.h"
#include "game_data.h"

namespace {

void checkWordOn(benchmark::State& state, const char* word) {
  loadGameData();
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
