// What a present costs before SDL sees it: turning the display's state into
// a true-colour picture, for the graphics page and for the text screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

namespace {

void BM_ConvertGraphicsFrame(benchmark::State& state) {
  hostSetVideoMode(VIDEO_MODE_GRAPHICS);
  for (int i = 0; i < 64000; ++i) VIDEO_PAGE[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  for (auto _ : state) {
    host::renderDisplay(rgb, w, h);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_ConvertGraphicsFrame);

void BM_ConvertTextFrame(benchmark::State& state) {
  hostSetVideoMode(VIDEO_MODE_TEXT);
  auto& s = host::state();
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      s.text[row][column] = host::TextCell{static_cast<uint8_t>(32 + (row * 80 + column) % 96),
                                           static_cast<uint8_t>((row + column) & 0x7F)};
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  for (auto _ : state) {
    host::renderDisplay(rgb, w, h);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * 720 * 400);
}
BENCHMARK(BM_ConvertTextFrame);

}  // namespace
