// The hero: walking, drawing, and the pixel test that finds a touched object.
#include "game/hero.h"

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

  if (sprite != nullptr) {
    const bool seeing = s.eyes == "open";
    for (int u = 0; u < SPRITE_SIZE; ++u) {
      const int px = x + u;
      if (px < PLAYFIELD.left || px > PLAYFIELD.right) continue;
      const int column = mirrored ? SPRITE_SIZE - 1 - u : u;
      for (int v = 0; v < SPRITE_SIZE; ++v) {
        const int py = y + v;
        if (py < PLAYFIELD.top || py > PLAYFIELD.bottom) continue;
        const uint8_t p = sprite[column + SPRITE_SIZE * v];
        if (p == 0) continue;
        const int16_t sx = static_cast<int16_t>(px), sy = static_cast<int16_t>(py);
        if (seeing) {
          // What lies under the hero's pixel before it is covered: a glyph
          // drawn this frame in its normal colours is a touch. The last one
          // in drawing order is kept.
          const uint8_t under = getPixel(sx, sy, BackBuffer);
          if (under >= GLYPH_FIRST && under <= GLYPH_LAST) {
            s.hitX = sx;
            s.hitY = sy;
          }
        }
        putPixel(sx, sy, p, BackBuffer);
      }
    }
  }

  if (s.hitX > 0 && s.burst == 0) pickUp(s.hitX, s.hitY);
}
