// The status bar: hero icon, lives digit, word line and score.
#include "game/status_bar.h"

#include <string>

#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

constexpr int16_t LIVES_X = 40, LIVES_WIDTH = 24;
constexpr int16_t SCORE_X = 200, SCORE_WIDTH = 100;
constexpr int16_t ICON_X = 15, ICON_Y = 177, ICON_ROWS = 20;

// A status-bar area goes back to its background: each row its own colour.
void clearStatusArea(int16_t x, int16_t width) { fillRampRows(x, STATUS_TOP, STATUS_BOTTOM, width, 0, BackBuffer); }

}  // namespace

void showWord() {
  clearStatusArea(WORD_X, WORD_WIDTH);
  drawBigText(playState.word.view(), WORD_X, STATUS_TOP, 1, BackBuffer);
}

void showScore() {
  clearStatusArea(SCORE_X, SCORE_WIDTH);
  const int32_t score = playState.score;
  int16_t x = 276;
  if (score > 9) x = 252;
  if (score > 99) x = 228;
  if (score > 999) x = 204;
  drawBigText(std::to_string(score), x, 175, 0, BackBuffer);
}

void showLives(int16_t lives) {
  clearStatusArea(LIVES_X, LIVES_WIDTH);
  // One digit: any count of nine or more shows as 9. The counter itself is
  // not capped, so extra lives beyond nine are kept. The glyph's lower rows
  // run off the bottom of the screen.
  const int digit = lives < 0 ? 0 : (lives > 9 ? 9 : lives);
  drawSprite(spriteBanks.GlyphSprites[26 + digit], LIVES_X, STATUS_TOP, SPRITE_SIZE, SPRITE_SIZE, 0, WHOLE_SCREEN,
             BackBuffer);
}

void drawStatusBar() {
  paintRampPage();
  // The standing hero's top 20 rows.
  drawSprite(spriteBanks.HeroRightSprites[7], ICON_X, ICON_Y, SPRITE_SIZE, ICON_ROWS, 0, WHOLE_SCREEN, BackBuffer);
  showLives(playState.lives);
  showScore();
}
