// What a present costs before SDL sees it: the page (or the text screen)
// scaled in one pass to the window's area, at the default window and at a
// full-HD one, beside the floor of writing that many pixels at all.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/window/picture_scaler.h"

namespace {

void fillPage() {
  hostSetVideoMode(VIDEO_MODE_GRAPHICS);
  for (int i = 0; i < 64000; ++i) VIDEO_PAGE[i] = static_cast<uint8_t>(i * 7 + i / 320);
}

// Arguments: the area's width and height.
void BM_ScalePage(benchmark::State& state) {
  fillPage();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  host::PictureScaler scaler;
  scaler.configure(320, 200, w, h, host::Scaling::SHARP);
  for (auto _ : state) {
    uint32_t palette[256];
    host::displayPalette(palette);
    scaler.drawPage(VIDEO_PAGE, palette, out.data(), w);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ScalePage)->Args({960, 720})->Args({1440, 1080});

void BM_ScaleTextScreen(benchmark::State& state) {
  hostSetVideoMode(VIDEO_MODE_TEXT);
  auto& s = host::state();
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      s.text[row][column] = host::TextCell{static_cast<uint8_t>(32 + (row * 80 + column) % 96),
                                           static_cast<uint8_t>((row + column) & 0x7F)};
  std::vector<uint32_t> rgb, out(960 * 720);
  host::PictureScaler scaler;
  scaler.configure(720, 400, 960, 720, host::Scaling::SHARP);
  int w = 0, h = 0;
  for (auto _ : state) {
    host::renderDisplay(rgb, w, h);
    scaler.drawImage(rgb.data(), out.data(), 960);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 960 * 720);
}
BENCHMARK(BM_ScaleTextScreen);

// The floor: every pixel of the area written once (a copy of a finished picture).
void BM_FloorCopyArea(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0)) * state.range(1);
  std::vector<uint32_t> from(n, 0x123456), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_FloorCopyArea)->Args({960, 720})->Args({1440, 1080});

}  // namespace
