// Pick-ups, the word and its stars, and scoring.
#include "game/pickups.h"

#include <cmath>
#include <numbers>

#include "game/objects.h"
#include "game/play_state.h"
#include "game/status_bar.h"
#include "game/word_lists.h"
#include "gfx/colours.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

namespace {

bool boxHolds(int slot, int16_t px, int16_t py) {
  const FlyingObjects& o = playState.objects;
  // The object was drawn this frame before it moved: at x - dx, y - dy.
  const int u = px - (o.x[slot] - o.dx[slot]);
  const int v = py - (o.y[slot] - o.dy[slot]);
  return u >= 0 && u <= 23 && v >= 0 && v <= 23;
}

}  // namespace

void pickUp(int16_t px, int16_t py) {
  PlayState& s = playState;
  FlyingObjects& o = s.objects;
  s.burst = 3;

  const int last = objectsInPlay();
  int slot = 1;
  while (slot <= last && !boxHolds(slot, px, py)) ++slot;

  if (slot <= last) {
    const ObjectKind kind = o.kind[slot];
    drawObject(static_cast<int16_t>(o.x[slot] - o.dx[slot]), static_cast<int16_t>(o.y[slot] - o.dy[slot]), kind,
               ObjectStyle::highlight);
    if (kind <= 25) {
      // The word never grows past six letters in play (six always checks as
      // hopeless and is emptied that frame); the string refuses more anyway.
      s.word.append(static_cast<char>('A' + kind));
    } else if (kind == KIND_RANDOM_LETTER) {
      s.word.append(static_cast<char>('A' + hostRandom(26)));
    } else if (kind == KIND_ERASER) {
      s.word.clear();
    } else if (kind == KIND_EXTRA_LIFE) {
      // Extra lives are kept however many there are (the digit shows at
      // most 9); the counter only stops at the top of its range.
      if (s.lives < INT16_MAX) ++s.lives;
      showLives(s.lives);
    } else if (kind == KIND_STAR) {
      acceptWord();
    }
    if (kind == KIND_RANDOM_LETTER || kind == KIND_ERASER) {
      s.score += 10;
      showScore();
    }
    checkWord();
    o.kind[slot] = KIND_PICKED;
  } else {
    // No box holds the point (the object steered away after it was drawn):
    // nothing is picked, and the last object in play is sent off instead.
    slot = last;
  }

  if (slot < 1 || slot > MAX_OBJECTS) return;
  o.kind[slot] = randomKind();
  if (s.checkResult == CHECK_WORD) {
    const int stars = objectsInPlay() / 2;
    for (int i = 1; i <= stars; ++i) o.kind[i] = KIND_STAR;
  }
  launchObject(slot);
}

int16_t objectCountForScore(int32_t score) {
  int32_t n = score / 10;
  if (n < 10) n = 10;
  if (n > 40) n = 40;
  return static_cast<int16_t>(n);
}

void acceptWord() {
  PlayState& s = playState;
  for (int flash = 0; flash < 5; ++flash) {
    drawBigText(s.word.view(), WORD_X, STATUS_TOP, 0, VIDEO_PAGE);
    for (int n = 5; n <= 25; ++n) {
      effectTone(static_cast<uint16_t>(n * 50));
      hostDelay(10);
    }
    drawBigText(s.word.view(), WORD_X, STATUS_TOP, 1, VIDEO_PAGE);
    for (int n = 25; n >= 5; --n) {
      effectTone(static_cast<uint16_t>(n * 50));
      hostDelay(10);
    }
    hostNoSound();
  }
  for (char c : s.word.view()) {
    if (c >= 'A' && c <= 'Z') s.score += LETTER_VALUE[c - 'A'];
    showScore();
  }
  s.objectCount = objectCountForScore(s.score);
  s.word.clear();
  showWord();
  spawnObjects();
}

void drawBurst() {
  PlayState& s = playState;
  effectTone(static_cast<uint16_t>(800 - 15 * s.burst));
  for (int r = s.burst - 4; r <= s.burst; ++r) {
    const uint8_t colour = static_cast<uint8_t>(s.burst + BURST_OUTER - r);
    for (int k = 0; k < 20; ++k) {
      const double t = hostRandomReal() * std::numbers::pi * 2;
      const int x = s.hitX + static_cast<int>(r * std::sin(t));
      const int y = s.hitY + static_cast<int>(r * std::cos(t));
      // The rings go straight onto the screen; points off it are skipped.
      if (x < 0 || x > 319 || y < 0 || y > 199) continue;
      putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, VIDEO_PAGE);
    }
  }
  s.burst = static_cast<int16_t>(s.burst + (s.speedMode == SPEED_TURBO ? 2 : 1));
  if (s.burst >= 20) s.burst = 0;
  hostNoSound();
}
