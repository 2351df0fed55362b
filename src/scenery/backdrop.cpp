// The waving logo behind the playfield.
//
// At start-up the logo is stamped once into the back buffer along its pen
// path, sampled column by column into a compact pixel list and the wave tables
// are computed. Every frame the list is drawn through the tables: the upper
// half of the logo rides a sine running to the right, the lower half a cosine
// running to the left, and the background row colours cycle upward.
#include "scenery/backdrop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/colours.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

BackdropTables tables = {{nullptr, nullptr}, {}, {}, {}, {}};
BackdropWave wave = {{}, {}, 0};

constexpr int16_t LOGO_LEFT = 50, LOGO_RIGHT = 270;
constexpr int16_t LOGO_TOP = 80, LOGO_BOTTOM = 120;
constexpr int16_t LOGO_MIDDLE_ROW = 100;
constexpr int MAX_AMPLITUDE = 50;
constexpr int MAX_OFFSET = 20;
// The wave crest: at amplitude 40 a half of the logo is drawn at twice its height.
constexpr int16_t WAVE_CREST = 40;

// A stamp at a path point is centred three rows below and one column left of it.
void stampAt(int point, int16_t size, uint8_t colour) {
  const int16_t x = static_cast<int16_t>(LogoPathX[point] - 1);
  const int16_t y = static_cast<int16_t>(LogoPathY[point] + 3);
  if (size == 0)
    putPixel(x, y, colour, BackBuffer);
  else
    stampDisc(x, y, size, colour);
}

}  // namespace

void drawLogo() {
  clearPage(0, BackBuffer);
  // Each point gets six stamps of shrinking size, each two steps after the
  // previous one, so the pen leaves a bright core inside darker rims and a
  // stroke crossing an older one covers it.
  for (int i = 1; i <= LOGO_PATH_POINTS + 10; ++i) {
    if (i <= LOGO_PATH_POINTS) stampAt(i, 5, LOGO_FIRST);
    if (i >= 3 && i <= LOGO_PATH_POINTS + 2) stampAt(i - 2, 4, LOGO_FIRST + 1);
    if (i >= 5 && i <= LOGO_PATH_POINTS + 4) stampAt(i - 4, 3, LOGO_FIRST + 2);
    if (i >= 7 && i <= LOGO_PATH_POINTS + 6) stampAt(i - 6, 2, LOGO_FIRST + 3);
    if (i >= 9 && i <= LOGO_PATH_POINTS + 8) stampAt(i - 8, 1, LOGO_FIRST + 4);
    if (i >= 11) stampAt(i - 10, 0, LOGO_LAST);
  }
}

void sampleLogo() {
  // Entries are numbered from 1, so each block holds one unused entry 0. The
  // blocks are obtained once and kept for the whole run.
  const std::size_t entries = static_cast<std::size_t>(LOGO_SAMPLE_CAPACITY) + 1;
  if (tables.logoSample.rowOffsets == nullptr)
    tables.logoSample.rowOffsets = static_cast<int16_t*>(hostGetMem(entries * sizeof(int16_t), "sampleLogo"));
  if (tables.logoSample.colours == nullptr)
    tables.logoSample.colours = static_cast<uint8_t*>(hostGetMem(entries, "sampleLogo"));
  // Entries left over (only if the back buffer held less than the logo) are
  // column ends past the last column, which drawBackdrop skips.
  std::fill(tables.logoSample.rowOffsets, tables.logoSample.rowOffsets + entries, COLUMN_END);

  int k = 1;
  for (int16_t x = LOGO_LEFT; x <= LOGO_RIGHT; ++x) {
    for (int16_t y = LOGO_TOP; y <= LOGO_BOTTOM; ++y) {
      const uint8_t pixel = getPixel(x, y, BackBuffer);
      // The list is sized for the logo; anything more than that is dropped.
      if (pixel != 0 && k <= LOGO_SAMPLE_CAPACITY) {
        tables.logoSample.rowOffsets[k] = static_cast<int16_t>(y - LOGO_MIDDLE_ROW);
        tables.logoSample.colours[k] = pixel;
        ++k;
      }
    }
    if (k <= LOGO_SAMPLE_CAPACITY) tables.logoSample.rowOffsets[k] = COLUMN_END;
    ++k;
  }
}

void buildWaveTables() {
  for (int i = 0; i < 320; ++i) {
    const double a = (i - 120) * std::numbers::pi / 160.0;
    const auto upper = static_cast<int16_t>(std::trunc(27.0 + 14.0 * std::sin(a)));
    const auto lower = static_cast<int16_t>(std::trunc(27.0 + 14.0 * std::cos(a)));
    tables.upperWave[i] = std::min(upper, WAVE_CREST);
    tables.lowerWave[i] = std::min(lower, WAVE_CREST);
  }
  // rowMap places a logo row at its offset from row 70, scaled by j / 20
  // (integer division truncates toward zero, as the scaling wants).
  for (int j = 0; j <= MAX_AMPLITUDE; ++j) {
    for (int k = -MAX_OFFSET; k <= MAX_OFFSET; ++k) {
      tables.rowMap[j][k + MAX_OFFSET] = static_cast<int16_t>(70 + j * k / 20);
      tables.rowMapBelow[j][k + MAX_OFFSET] = static_cast<int16_t>(tables.rowMap[j][k + MAX_OFFSET] + 1);
    }
  }
}

void resetBackdrop() {
  std::copy(std::begin(tables.upperWave), std::end(tables.upperWave), std::begin(wave.upperAmp));
  std::copy(std::begin(tables.lowerWave), std::end(tables.lowerWave), std::begin(wave.lowerAmp));
  wave.wavePhase = 0;
}

void drawBackdrop(void (*midway)()) {
  const int split = std::clamp(LOGO_SAMPLE_SPLIT, 1, LOGO_SAMPLE_CAPACITY);
  if (tables.logoSample.rowOffsets == nullptr || tables.logoSample.colours == nullptr) {
    midway();
    return;
  }
  int col = LOGO_LEFT;
  for (int n = 1; n <= LOGO_SAMPLE_CAPACITY; ++n) {
    if (n == split) midway();
    const int16_t k = tables.logoSample.rowOffsets[n];
    if (k == COLUMN_END) {
      ++col;
      continue;
    }
    if (col > 319 || k < -MAX_OFFSET || k > MAX_OFFSET) continue;
    const int16_t j = k < 0 ? wave.upperAmp[col] : wave.lowerAmp[col];
    if (j < 0 || j > MAX_AMPLITUDE) continue;
    const uint8_t colour = tables.logoSample.colours[n];
    const auto x = static_cast<int16_t>(col);
    putPixel(x, tables.rowMap[j][k + MAX_OFFSET], colour, BackBuffer);
    // Stretched past its own height a row would leave gaps; it is drawn twice.
    if (j > 20) putPixel(x, tables.rowMapBelow[j][k + MAX_OFFSET], colour, BackBuffer);
  }
}

void advanceBackdrop() {
  std::copy_backward(wave.upperAmp, wave.upperAmp + 319, wave.upperAmp + 320);
  std::copy(wave.lowerAmp + 1, wave.lowerAmp + 320, wave.lowerAmp);
  std::rotate(rowColours.RowColourTable, rowColours.RowColourTable + 1, rowColours.RowColourTable + 200);
  const uint16_t phase = wave.wavePhase % 320;
  wave.upperAmp[0] = tables.upperWave[phase];
  wave.lowerAmp[319] = tables.lowerWave[phase];
  wave.wavePhase = static_cast<uint16_t>((phase + 1) % 320);
}

const BackdropTables& backdropTables() { return tables; }

BackdropWave& backdropWave() { return wave; }
