// The three pop-ups of the frame loop. Each draws straight onto the screen
// over the last frame; the frame that opened it copies the back buffer over
// the panel afterwards, so nothing here needs to be cleaned up.
#include "shell/dialogs.h"

#include "base/keyboard.h"
#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "shell/credits.h"
#include "shell/game_flow.h"
#include "shell/music.h"

namespace {

// A panel of rows top..bottom from column left, a stretch of the backdrop
// ramp, then outlined.
void drawPanel(int16_t left, int16_t top, int16_t width, int16_t bottom) {
  fillRampRows(left, top, bottom, width, 0, VIDEO_PAGE);
  drawFrame(left, top, static_cast<int16_t>(left + width - 1), bottom, VIDEO_PAGE);
}

bool isYesOrNo(KeyCode k) { return k == 'Y' || k == 'y' || k == 'N' || k == 'n'; }

bool closesSpeedMenu(KeyCode k) { return k == KEY_ENTER || k == KEY_ESC || (k >= '1' && k <= '3'); }

}  // namespace

void quitDialog() {
  drawPanel(80, 72, 160, 127);
  drawBigText("quit?", 105, 75, 1, VIDEO_PAGE);
  drawBigText("y/n", 120, 102, 1, VIDEO_PAGE);

  // Only the answer closes the question; Esc again does nothing.
  do {
    pollKey();
  } while (!isYesOrNo(keyboard.lastKey));

  if (keyboard.lastKey == 'N' || keyboard.lastKey == 'n') return;  // lastKey keeps the answer
  if (playState.score != 0) {
    gameOver();
    return;
  }
  exitWithCredits();
}

void soundToggle() {
  drawPanel(70, 82, 180, 112);
  if (playState.soundEffects == 0) {
    playState.soundEffects = 1;
    drawBigText("sound on", 80, 85, 1, VIDEO_PAGE);
    musicSetVolumes(255, 255, 255, 255);
  } else {
    playState.soundEffects = 0;
    drawBigText("sound off", 70, 85, 1, VIDEO_PAGE);
    musicSetVolumes(0, 0, 0, 0);
  }
  // Keys typed meanwhile stay queued for the frame loop.
  hostDelay(1000);
}

void speedMenu() {
  drawPanel(90, 62, 140, 132);
  drawBigText("speed:", 100, 65, 1, VIDEO_PAGE);
  drawShadowText("1   NORMAL", 130, 105, VIDEO_PAGE);
  drawShadowText("2   FAST", 130, 115, VIDEO_PAGE);
  drawShadowText("3   TURBO", 130, 125, VIDEO_PAGE);

  do {
    pollKey();
  } while (!closesSpeedMenu(keyboard.lastKey));

  if (keyboard.lastKey == '1') playState.speedMode = SPEED_NORMAL;
  if (keyboard.lastKey == '2') playState.speedMode = SPEED_FAST;
  if (keyboard.lastKey == '3') playState.speedMode = SPEED_TURBO;

  // Turbo advances the walking frame by 2 and wraps only at exactly 36, so
  // the frame must be even there.
  if (playState.speedMode == SPEED_TURBO) {
    playState.heroFrame = static_cast<int16_t>(playState.heroFrame / 2 * 2);
  }
  // An Esc that closed the menu must not reach the frame loop and end it.
  flushKeys();
}
