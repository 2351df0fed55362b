// The course of a game, in the game's order: play's own pieces, the scenery
// and the high-score table called from one place.
#include "shell/game_flow.h"

#include "base/keyboard.h"
#include "game/lives.h"
#include "game/play_state.h"
#include "scenery/backdrop.h"
#include "scenery/sky_bars.h"
#include "scores/high_scores.h"

void newGame() {
  resetPlayer();
  resetBackdrop();
  resetSkyBars();
  placeHeroAndObjects();
}

void punishBadWord() {
  badWord();
  if (playState.lives < 0) gameOver();
}

void gameOver() {
  showGameOverBanner();
  if (playState.score > 0) enterHighScore();
  if (askPlayAgain()) {
    newGame();
  } else {
    keyboard.lastKey = KEY_ESC;  // the frame loop ends after this frame
  }
}
