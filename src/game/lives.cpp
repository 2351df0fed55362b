// The pieces of a game's course that draw on the playfield: the start
// values, the loss of a life, the game-over banner and its question.
#include "game/lives.h"

#include "base/keyboard.h"
#include "game/objects.h"
#include "game/pickups.h"
#include "game/play_state.h"
#include "game/status_bar.h"
#include "gfx/colours.h"
#include "gfx/fonts.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

constexpr const char* BAD_WORD_MESSAGE = "Ai! That will never work!";

// 25 random points in the hero's box on the screen: those showing the hero's
// colours take the background colour of their row.
void dissolvePass() {
  const PlayState& s = playState;
  for (int k = 0; k < 25; ++k) {
    const int x = s.heroX + hostRandom(30);
    const int y = s.heroY + hostRandom(30);
    if (x < 0 || x > 319 || y < 0 || y > 199) continue;
    const int16_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
    const uint8_t c = getPixel(sx, sy, VIDEO_PAGE);
    if (c >= HERO_FIRST && c <= HERO_LAST) putPixel(sx, sy, rowColours.RowColourTable[y], VIDEO_PAGE);
  }
  const int wait = 25 - 10 * s.speedMode;
  hostDelay(static_cast<uint16_t>(wait > 0 ? wait : 0));
}

}  // namespace

void resetPlayer() {
  PlayState& s = playState;
  s.lives = 3;
  s.score = 0;
  s.word.clear();
  s.eyes.assign("open");
  s.eyesTimer = 0;
  s.burst = 0;
}

void placeHeroAndObjects() {
  PlayState& s = playState;
  s.heroX = -10;
  s.heroY = static_cast<int16_t>(17 + hostRandom(130));
  s.heroFrame = 0;
  s.heroDirection = DIR_RIGHT;
  s.objectCount = 10;
  spawnObjects();
  drawStatusBar();
}

void badWord() {
  PlayState& s = playState;
  s.burst = 0;
  drawSmallText(BAD_WORD_MESSAGE, 81, 193, GLYPH_OUTLINE + 2 * GLYPH_SET_STEP, VIDEO_PAGE);
  drawSmallText(BAD_WORD_MESSAGE, 80, 193, GLYPH_BODY_DARK + 2 * GLYPH_SET_STEP, VIDEO_PAGE);
  for (int k = 0; k < 100; ++k) {
    // The pitch is drawn only when the tone sounds.
    if (s.soundEffects == 1) effectTone(static_cast<uint16_t>(400 + hostRandom(200)));
    dissolvePass();
    hostNoSound();
    dissolvePass();
  }
  hostDelay(1000);
  --s.lives;
  if (s.lives < 0) return;  // the game is over; the caller ends it
  s.objectCount = objectCountForScore(s.score);
  showLives(s.lives);
  s.word.clear();
  showWord();
  spawnObjects();
}

void showGameOverBanner() {
  // The banner goes over the picture the player sees, crumbled hero and all.
  copyPage(VIDEO_PAGE, BackBuffer);
  for (int b = 1; b <= 7; ++b) {
    const bool words = b % 2 == 1;
    fillRampRows(40, 30, 60, 240, 29, BackBuffer);
    drawFrame(40, 30, 279, 60, BackBuffer);
    if (words) drawBigText("game over", 70, 34, 2, BackBuffer);
    waitRetrace();
    copyPage(BackBuffer, VIDEO_PAGE);
    if (words) {
      for (int n = 1; n <= 20; ++n) {
        effectTone(static_cast<uint16_t>(1000 - 25 * n));
        hostDelay(20);
        hostNoSound();
      }
    } else {
      hostDelay(200);
    }
  }
  hostDelay(500);
}

bool askPlayAgain() {
  fillRampRows(60, 72, 127, 200, 0, VIDEO_PAGE);
  drawFrame(60, 72, 259, 127, VIDEO_PAGE);
  drawBigText("again?", 100, 75, 1, VIDEO_PAGE);
  drawBigText("y/n", 120, 102, 1, VIDEO_PAGE);

  // Keys are tested without a pause in between; anything but y or n is
  // ignored.
  // A game can end from the quit question in the very frame whose pick-up
  // made its word hopeless. That word goes with its game: the frame loop
  // must not punish it after the answer, neither in the next game nor with
  // a second "game over" on the way out.
  playState.checkResult = CHECK_PREFIX;
  for (;;) {
    pollKey();
    if (keyboard.lastKey == 'N' || keyboard.lastKey == 'n') return false;
    if (keyboard.lastKey == 'Y' || keyboard.lastKey == 'y') return true;
  }
}
