// The spine of the program: start-up in its fixed order, the command-line
// switches and the frame loop with its key dispatch.
#include "shell/program.h"

#include <cstring>

#include "base/keyboard.h"
#include "game/eyes.h"
#include "game/hero.h"
#include "game/objects.h"
#include "game/play_state.h"
#include "game/word_lists.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "help/help_viewer.h"
#include "help/mouse.h"
#include "host/pc/host.h"
#include "scenery/backdrop.h"
#include "scenery/sky_bars.h"
#include "scenery/title.h"
#include "shell/credits.h"
#include "shell/dialogs.h"
#include "shell/game_flow.h"
#include "shell/settings.h"

void applySwitches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-f") == 0) {
      playState.speedMode = SPEED_FAST;
    } else if (std::strcmp(argv[i], "-df") == 0) {
      playState.speedMode = SPEED_TURBO;
    } else if (std::strcmp(argv[i], "-s") == 0) {
      playState.soundEffects = 0;
    }
  }
}

int16_t dispatchKey() {
  int16_t step = 1;
  // One line per key: the keypad's digit beside its cursor key.
  // clang-format off
  switch (keyboard.lastKey) {
    case KEY_ESC: quitDialog(); break;
    // The digits of the keypad with Num Lock on, or its cursor keys without.
    case '1': case SCAN_END: playState.heroDirection = DIR_DOWN_LEFT; break;
    case '2': case SCAN_DOWN: playState.heroDirection = DIR_DOWN; break;
    case '3': case SCAN_PGDN: playState.heroDirection = DIR_DOWN_RIGHT; break;
    case '4': case SCAN_LEFT: playState.heroDirection = DIR_LEFT; break;
    case '6': case SCAN_RIGHT: playState.heroDirection = DIR_RIGHT; break;
    case '7': case SCAN_HOME: playState.heroDirection = DIR_UP_LEFT; break;
    case '8': case SCAN_UP: playState.heroDirection = DIR_UP; break;
    case '9': case SCAN_PGUP: playState.heroDirection = DIR_UP_RIGHT; break;
    case SCAN_F1: showHelp(); break;
    case SCAN_F2: soundToggle(); break;
    case KEY_ENTER: playState.heroDirection = DIR_STOP; break;
    case KEY_SPACE: closeEyes(); break;
    case KEY_TAB: step = 5; break;  // a dash in the current direction, this frame only
    case SCAN_F3: speedMenu(); break;
    default: break;
  }
  // clang-format on
  return step;
}

void runFrame() {
  playState.checkResult = CHECK_PREFIX;
  // The playfield and its frame, one pixel around it, on the background ramp.
  constexpr ClipBox f = {PLAYFIELD.left - 1, PLAYFIELD.top - 1, PLAYFIELD.right + 1, PLAYFIELD.bottom + 1};
  for (int16_t y = f.top; y <= f.bottom; ++y)
    fillSpan(f.left, y, static_cast<int16_t>(f.right - f.left + 1), rowColours.RowColourTable[y], BackBuffer);
  drawFrame(f.left, f.top, f.right, f.bottom, BackBuffer);
  stepSkyBars();
  drawFirstSkyBar();
  // At normal speed the objects (and the hero with them) move between the two
  // halves of the logo, over its left half and under its right one; at the
  // faster speeds the logo is not drawn.
  if (playState.speedMode == SPEED_NORMAL) {
    drawBackdrop(stepObjects);
  } else {
    stepObjects();
  }
  updateEyes();
  pollKey();
  int16_t step = dispatchKey();
  moveHero(step);
  drawSecondSkyBar();
  advanceBackdrop();
  waitRetrace();
  copyPage(BackBuffer, VIDEO_PAGE);
  // A hopeless word costs the life only once the frame that made it is shown.
  if (playState.checkResult == CHECK_NONE) punishBadWord();
  addRandomObject();
}

void runFrameLoop() {
  do {
    runFrame();
  } while (keyboard.lastKey != KEY_ESC);
}

void fadeOutAndExit() {
  setPaletteEntry(0, 0, 0, 0);
  copyPage(BackBuffer, VIDEO_PAGE);
  static uint8_t saved[256][3];
  for (int i = 0; i < 256; ++i) getPaletteEntry(static_cast<uint8_t>(i), saved[i][0], saved[i][1], saved[i][2]);
  // 64 levels with no wait between them; the last one leaves the palette black.
  for (int level = 63; level >= 0; --level) setFadeLevel(saved, level);
  exitWithCredits();
}

void setFadeLevel(const uint8_t (&saved)[256][3], int level) {
  for (int i = 0; i < 256; ++i) {
    setPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(saved[i][0] * level / 64),
                    static_cast<uint8_t>(saved[i][1] * level / 64), static_cast<uint8_t>(saved[i][2] * level / 64));
  }
}

[[noreturn]] void runProgram(int argc, char** argv) {
  hostStart(argc, argv);
  initMouse();
  hostRandomize();
  hostSetBreakCheck(false);
  loadSettings();
  playState.speedMode = SPEED_NORMAL;
  playState.soundEffects = 1;
  applySwitches(argc, argv);
  setGraphicsMode();
  allocBackBuffer();
  loadPictureFile();
  loadWordLists();
  playTitleSequence();
  initColours();
  showIntroPage();
  clearPage(0, VIDEO_PAGE);
  newGame();
  runFrameLoop();
  fadeOutAndExit();
}
