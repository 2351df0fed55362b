// The hero: walking, drawing, and the pixel test that finds a touched object.
#include "game/hero.h"

#include <algorithm>

#include "game/pickups.h"
#include "game/play_state.h"
#include "gfx/colours.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

constexpr int HERO_FRAMES = 36;
constexpr int16_t MIN_X = 5, MAX_X = 280, MIN_Y = 5, MAX_Y = 155;
constexpr int STANDING_FRAME = 12;

}  // namespace

void moveHero(int16_t step) {
  PlayState& s = playState;
  const bool turbo = s.speedMode == SPEED_TURBO;
  const int stride = turbo ? 2 * step : step;
  // The walk cycle has 36 frames. In turbo the frame advances by two and
  // stays even; should it ever be odd there, it still wraps into 0..35
  // instead of running past the bank.
  s.heroFrame = static_cast<int16_t>(s.heroFrame + (turbo ? 2 : 1));
  if (s.heroFrame >= HERO_FRAMES) s.heroFrame = static_cast<int16_t>(s.heroFrame - HERO_FRAMES);

  // Codes 4 and 5 are never set; they and DIR_STOP (6) leave the hero where it is.
  static constexpr int8_t STEP_X[11] = {1, -1, 0, 0, 0, 0, 0, -1, 1, -1, 1};
  static constexpr int8_t STEP_Y[11] = {0, 0, 1, -1, 0, 0, 0, 1, 1, -1, -1};
  const int d = s.heroDirection;
  const int dx = d >= 0 && d <= 10 ? STEP_X[d] * stride : 0;
  const int dy = d >= 0 && d <= 10 ? STEP_Y[d] * stride : 0;
  s.heroX = static_cast<int16_t>(s.heroX + dx);
  s.heroY = static_cast<int16_t>(s.heroY + dy);

  if (s.heroX > MAX_X) s.heroX = MAX_X;
  if (s.heroY > MAX_Y) s.heroY = MAX_Y;
  if (s.heroX < MIN_X) s.heroX = MIN_X;
  if (s.heroY < MIN_Y) s.heroY = MIN_Y;
}

void drawHero(int16_t x, int16_t y, int16_t frame, int16_t direction) {
  PlayState& s = playState;
  if (s.burst == 0) s.hitX = 0;

  const uint8_t* sprite = nullptr;
  bool mirrored = false;
  const bool frameOk = frame >= 0 && frame < HERO_FRAMES;
  switch (direction) {
    case DIR_RIGHT:
    case DIR_DOWN_RIGHT:
    case DIR_UP_RIGHT:
      if (frameOk) sprite = spriteBanks.HeroRightSprites[frame];
      break;
    case DIR_LEFT:
    case DIR_DOWN_LEFT:
    case DIR_UP_LEFT:
      if (frameOk) sprite = spriteBanks.HeroRightSprites[frame];
      mirrored = true;
      break;
    case DIR_DOWN:
      if (frameOk) sprite = spriteBanks.HeroDownSprites[frame];
      break;
    case DIR_UP:
      if (frameOk) sprite = spriteBanks.HeroUpSprites[frame];
      break;
    case DIR_STOP: sprite = spriteBanks.HeroDownSprites[STANDING_FRAME]; break;
    default: break;  // no picture for this code: nothing drawn, nothing touched
  }

  const ClippedBox box = clipBox(x, y, SPRITE_SIZE, SPRITE_SIZE, PLAYFIELD);
  if (sprite != nullptr && BackBuffer != nullptr && !box.empty()) {
    const bool seeing = s.eyes == "open";
    // The hero is drawn column by column: of the glyph pixels it covers,
    // the touch is the last in that order, the one of the highest column,
    // and in it of the lowest row. Drawn by rows, the latest is kept.
    int touch = -1;
    for (int v = box.firstRow; v < box.lastRow; ++v) {
      const uint8_t* in = sprite + SPRITE_SIZE * v;
      uint8_t* out = BackBuffer + (y + v) * SCREEN_WIDTH;
      for (int u = box.firstColumn; u < box.lastColumn; ++u) {
        const uint8_t p = in[mirrored ? SPRITE_SIZE - 1 - u : u];
        if (p == 0) continue;
        // What lies under the hero's pixel before it is covered: a glyph
        // drawn this frame in its normal colours is a touch.
        const uint8_t under = out[x + u];
        if (seeing && under >= GLYPH_FIRST && under <= GLYPH_LAST) touch = std::max(touch, u * SPRITE_SIZE + v);
        out[x + u] = p;
      }
    }
    if (touch >= 0) {
      s.hitX = static_cast<int16_t>(x + touch / SPRITE_SIZE);
      s.hitY = static_cast<int16_t>(y + touch % SPRITE_SIZE);
    }
  }

  if (s.hitX > 0 && s.burst == 0) pickUp(s.hitX, s.hitY);
}
