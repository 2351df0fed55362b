// The flying objects: letters and signs that drift, steer apart and wrap.
#include "game/objects.h"

#include <cstdlib>
#include <string_view>

#include "game/hero.h"
#include "game/pickups.h"
#include "game/word_lists.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

// Letter codes in runs, alphabetically: a random entry gives letters at the
// rate they are wanted in play (nine A, two B, one C, ...).
const uint8_t LETTER_FREQUENCY[100] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,                 // A 9
    1,  1,                                             // B 2
    2,                                                 // C 1
    3,  3,  3,                                         // D 3
    4,  4,  4,  4,  4,  4,  4,  4,  4, 4, 4, 4, 4, 4,  // E 14
    5,  5,                                             // F 2
    6,  6,  6,                                         // G 3
    7,  7,                                             // H 2
    8,  8,  8,  8,  8,                                 // I 5
    9,                                                 // J 1
    10, 10, 10, 10, 10,                                // K 5
    11, 11, 11, 11, 11, 11,                            // L 6
    12, 12, 12,                                        // M 3
    13, 13, 13, 13, 13, 13,                            // N 6
    14, 14, 14, 14, 14, 14, 14, 14,                    // O 8
    15, 15, 15,                                        // P 3
    16,                                                // Q 1
    17, 17, 17, 17, 17, 17, 17,                        // R 7
    18, 18, 18, 18, 18,                                // S 5
    19, 19, 19, 19, 19, 19,                            // T 6
    20, 20, 20,                                        // U 3
    21,                                                // V 1
    22,                                                // W 1
    23,                                                // X 1
    24,                                                // Y 1
    25,                                                // Z 1
};

// Points per letter A..Z when a word is accepted.
const uint8_t LETTER_VALUE[26] = {
    2, 5, 6, 4,  1, 5, 4, 5, 3, 10, 3,  3,  4,  // A..M
    3, 2, 3, 10, 2, 3, 3, 4, 6, 6,  10, 10, 6,  // N..Z
};

namespace {

constexpr int GLYPH_BOX = 24;
constexpr int GLYPH_COUNT = 45;

int16_t randomVelocity() { return static_cast<int16_t>(hostRandom(7) - 3); }

bool validSlot(int slot) { return slot >= 1 && slot <= MAX_OBJECTS; }

}  // namespace

void launchObject(int slot) {
  if (!validSlot(slot)) return;
  FlyingObjects& o = playState.objects;
  o.dx[slot] = randomVelocity();
  o.dy[slot] = randomVelocity();
  switch (hostRandom(4)) {
    case 0:
      o.x[slot] = -50;
      o.y[slot] = static_cast<int16_t>(hostRandom(200));
      break;
    case 1:
      o.x[slot] = 350;
      o.y[slot] = static_cast<int16_t>(hostRandom(200));
      break;
    case 2:
      o.x[slot] = static_cast<int16_t>(hostRandom(320));
      o.y[slot] = -50;
      break;
    default:
      o.x[slot] = static_cast<int16_t>(hostRandom(320));
      o.y[slot] = 250;
      break;
  }
}

void spawnObjects() {
  FlyingObjects& o = playState.objects;
  // Ten random five-letter words fill all fifty slots, word after word. The
  // list always holds a word in a running program (loading stops otherwise);
  // should it be empty, the kinds stay as they were.
  if (wordLists.wordList5.count > 0) {
    for (int w = 0; w < 10; ++w) {
      const std::string_view entry =
          wordLists.wordList5.entry(hostRandom(static_cast<uint16_t>(wordLists.wordList5.count)) + 1);
      for (int k = 1; k <= 5; ++k) {
        const uint8_t c = k <= static_cast<int>(entry.size()) ? static_cast<uint8_t>(entry[k - 1]) : 'A';
        o.kind[5 * w + k] = static_cast<uint8_t>(c - 65);
      }
    }
  }
  const int count = objectsInPlay();
  for (int i = 1; i <= count; ++i) {
    if (hostRandom(20) == 19) o.kind[i] = KIND_RANDOM_LETTER;
    launchObject(i);
  }
}

void drawObject(int16_t x, int16_t y, ObjectKind kind, ObjectStyle style) {
  // Only the defined glyphs can be drawn; any other kind (the picked marker
  // among them) shows nothing.
  if (kind >= GLYPH_COUNT) return;
  const uint8_t lift = style == ObjectStyle::highlight ? 6 : 0;
  drawSprite(spriteBanks.GlyphSprites[kind], x, y, GLYPH_BOX, GLYPH_BOX, lift, PLAYFIELD, BackBuffer);
}

void stepObjects() {
  FlyingObjects& o = playState.objects;
  // The count is read once: a pick-up later in this frame does not change
  // how many objects move now.
  const int n = objectsInPlay();
  for (int i = 1; i <= n; ++i) {
    drawObject(o.x[i], o.y[i], o.kind[i], ObjectStyle::normal);
    o.x[i] = static_cast<int16_t>(o.x[i] + o.dx[i]);
    o.y[i] = static_cast<int16_t>(o.y[i] + o.dy[i]);
    if (o.x[i] < -100) o.x[i] = 400;
    if (o.x[i] > 400) o.x[i] = -100;
    if (o.y[i] < -100) o.y[i] = 300;
    if (o.y[i] > 300) o.y[i] = -100;
    // Steer away from every earlier (already moved) object that is close;
    // only the later of the two changes course.
    for (int l = 1; l < i; ++l) {
      if (std::abs(o.x[i] - o.x[l]) >= 4 || std::abs(o.y[i] - o.y[l]) >= 4) continue;
      switch (hostRandom(8)) {
        case 0:
        case 1:
        case 2: o.dx[i] = static_cast<int16_t>(-o.dx[i]); break;
        case 3:
        case 4:
        case 5: o.dy[i] = static_cast<int16_t>(-o.dy[i]); break;
        case 6: o.dx[i] = randomVelocity(); break;
        default: o.dy[i] = randomVelocity(); break;
      }
    }
  }
  drawHero(playState.heroX, playState.heroY, playState.heroFrame, playState.heroDirection);
  if (playState.burst > 0) drawBurst();
}

int objectsInPlay() { return playState.objectCount < MAX_OBJECTS ? playState.objectCount : MAX_OBJECTS; }

ObjectKind randomKind() {
  ObjectKind kind = LETTER_FREQUENCY[hostRandom(100)];
  // All three chances are drawn every time; a later one overrides.
  if (hostRandom(20) == 19) kind = KIND_RANDOM_LETTER;
  if (hostRandom(20) == 19) kind = KIND_ERASER;
  if (hostRandom(20) == 19) kind = KIND_EXTRA_LIFE;
  return kind;
}

void addRandomObject() {
  if (hostRandom(100) != 0) return;
  // With all slots in play the chance is still drawn, but nothing joins.
  if (playState.objectCount >= MAX_OBJECTS) return;
  ++playState.objectCount;
  // The slot comes back where it last was, with the velocity it last had.
  playState.objects.kind[playState.objectCount] = randomKind();
}
