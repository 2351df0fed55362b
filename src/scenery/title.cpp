// The title sequence: the logo is prepared for the backdrop, slides up the
// screen from the bottom edge, the title word and the credit line appear under
// it, the credit line glows up, and a key (or a few seconds) ends it.
#include "scenery/title.h"

#include <algorithm>
#include <cstring>

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/colours.h"
#include "gfx/fonts.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "scenery/backdrop.h"

const char* const TITLE_CREDIT_LINE = "(c) 1996 Zentrova";

namespace {

constexpr int BAND_TOP = 80;   // the logo's first row in the back buffer
constexpr int BAND_ROWS = 46;  // rows 80..125: the logo and five blank rows under it
constexpr int WAIT_POLLS = 2500;

// Copies rows of the back buffer onto the screen, cut to what lies inside both
// pages, so no band position can reach outside either of them.
void copyRowsToScreen(int sourceRow, int screenRow, int rows) {
  if (screenRow < 0) {
    sourceRow -= screenRow;
    rows += screenRow;
    screenRow = 0;
  }
  if (sourceRow < 0) {
    screenRow -= sourceRow;
    rows += sourceRow;
    sourceRow = 0;
  }
  rows = std::min({rows, SCREEN_HEIGHT - sourceRow, SCREEN_HEIGHT - screenRow});
  if (rows <= 0) return;
  std::memcpy(VIDEO_PAGE + screenRow * SCREEN_WIDTH, BackBuffer + sourceRow * SCREEN_WIDTH,
              static_cast<std::size_t>(rows) * SCREEN_WIDTH);
}

}  // namespace

void wipeTitleLogo() {
  const int step = 2 + 2 * playState.speedMode;
  int j = 1;
  // The top of the logo rises out of the bottom edge, j rows of it at a time...
  do {
    copyRowsToScreen(BAND_TOP, 199 - j, j);
    waitRetrace();
    j += step;
  } while (j < 59);
  // ...then the whole band moves up; its blank lower rows wipe out the trail.
  do {
    copyRowsToScreen(BAND_TOP, 199 - j, BAND_ROWS);
    waitRetrace();
    j += step;
  } while (j < 179);
}

void playTitleSequence() {
  // The logo is stamped while its colours are black, so none of it shows yet.
  for (uint8_t entry = LOGO_FIRST; entry <= LOGO_LAST; ++entry) setPaletteEntry(entry, 0, 0, 0);
  drawLogo();
  sampleLogo();
  buildWaveTables();
  initColours();

  wipeTitleLogo();

  drawBigText("quorblexia", 60, 100, 1, VIDEO_PAGE);
  // Entries 254 and 255 are still black from the mode set: the credit line is
  // drawn invisibly and then glows up, the right-hand copy twice as bright.
  drawSmallText(TITLE_CREDIT_LINE, 125, 185, 254, VIDEO_PAGE);
  drawSmallText(TITLE_CREDIT_LINE, 126, 185, 255, VIDEO_PAGE);
  for (int i = 1; i <= 16; ++i) {
    const auto level = static_cast<uint8_t>(i);
    setPaletteEntry(254, level, static_cast<uint8_t>(i / 4), static_cast<uint8_t>(i + 4));
    setPaletteEntry(255, static_cast<uint8_t>(2 * i), static_cast<uint8_t>(i / 2), static_cast<uint8_t>(2 * i + 8));
    hostDelay(100);
  }

  // Keys pressed so far wait in the buffer; the first poll here takes one.
  int polls = 0;
  do {
    ++polls;
    pollKey();
    hostDelay(1);
  } while (keyboard.lastKey == NO_KEY && polls <= WAIT_POLLS);
  flushKeys();
}
