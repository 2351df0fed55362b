// The way out: text mode, the maker's credit lines glowing and fading, the
// music faded out with them.
#include "shell/credits.h"

#include <cstdlib>

#include "game/play_state.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "shell/music.h"
#include "shell/settings.h"

static const char* const CREDIT_LINES[6] = {
    "Quorblexia - Hubert Pimkel's dream of letters",
    "Written, drawn and composed by Zentrova",
    "Words of three, four and five letters, collected with care",
    "Thank you for playing and for guiding Hubert's hand",
    "Quorblexia is said not to be contagious: pass it on",
    "Zentrova wishes you sweet dreams",
};

void exitWithCredits() {
  setTextMode();
  setPaletteEntry(0, 8, 16, 32);  // entry 0 is the text background
  for (const char* line : CREDIT_LINES) ioCheck(hostConsoleWriteLine(line), "exitWithCredits");
  ioCheck(hostConsoleWriteLine(""), "exitWithCredits");
  // The background swells to (16, 8, 32) and sinks to black while bright
  // white text (entry 63) fades out, over 128 retraces.
  for (int i = 127; i >= 0; --i) {
    int v = 32 - std::abs(i - 64) / 2;
    setPaletteEntry(0, static_cast<uint8_t>(v / 2), static_cast<uint8_t>(v / 4), static_cast<uint8_t>(v));
    setPaletteEntry(63, static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i / 2));
    if (runSettings.musicEnabled == 1 && playState.soundEffects == 1) {
      uint8_t volume = static_cast<uint8_t>(2 * i);
      musicSetVolumes(volume, volume, volume, volume);
    }
    waitRetrace();
  }
  if (runSettings.musicEnabled == 1) musicStop();
  hostExit(0);
}
