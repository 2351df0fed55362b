// A small world for the game-rule tests: a back buffer of the test's own,
// blank sprite banks the test paints as it needs, word lists from a few
// words, and a play state that starts from zero. Everything global the rules
// touch is saved first and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "game/play_state.h"
#include "game/word_lists.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "host/pc/host.h"

// Points the game's globals at storage owned by the fixture, so a test can prepare pictures, words
// and pixels and then read back what the rules drew. A fixture derived from this one must call
// SetUp first, because the sprite pointers it paints through lead into blocks_ only after that.
class GameFixture : public testing::Test {
 protected:
  using SpriteBlock = std::array<uint8_t, SPRITE_BYTES>;

  // Saving comes before any change; in the other order TearDown would put back pointers into
  // vectors that die with the fixture.
  void SetUp() override {
    savedState_ = playState;
    savedBack_ = BackBuffer;
    std::memcpy(savedRight_, spriteBanks.HeroRightSprites, sizeof savedRight_);
    std::memcpy(savedDown_, spriteBanks.HeroDownSprites, sizeof savedDown_);
    std::memcpy(savedUp_, spriteBanks.HeroUpSprites, sizeof savedUp_);
    std::memcpy(savedGlyphs_, spriteBanks.GlyphSprites, sizeof savedGlyphs_);
    savedLists_[0] = wordLists.wordList3;
    savedLists_[1] = wordLists.wordList4;
    savedLists_[2] = wordLists.wordList5;
    // Of the back buffer only the pointer is saved, but the video page is written in place, so its
    // pixels are copied.
    std::memcpy(savedVideo_.data(), VIDEO_PAGE, PAGE_BYTES);

    back_.assign(PAGE_BYTES, 0);
    BackBuffer = back_.data();
    std::memset(VIDEO_PAGE, 0, PAGE_BYTES);
    // The vector gets its full size before any address is taken, since growing it later could
    // leave the banks with dangling pointers. Blocks 0..35 face right, 36..71 down, 72..107 up and
    // 108..152 are glyphs, so PICTURE_RECORDS must be at least 153.
    blocks_.assign(PICTURE_RECORDS, SpriteBlock{});
    for (int i = 0; i < 36; ++i) {
      spriteBanks.HeroRightSprites[i] = blocks_[i].data();
      spriteBanks.HeroDownSprites[i] = blocks_[36 + i].data();
      spriteBanks.HeroUpSprites[i] = blocks_[72 + i].data();
    }
    for (int i = 0; i < 45; ++i) spriteBanks.GlyphSprites[i] = blocks_[108 + i].data();

    playState = PlayState{};
    playState.eyes.assign("open");
    playState.objectCount = 10;
    playState.soundEffects = 1;
    playState.checkResult = CHECK_PREFIX;
    // Spawning spells five-letter words, so list 5 gets one; lists 3 and 4 stay empty until a test
    // fills them.
    setWords(wordLists.wordList3, words3_, {});
    setWords(wordLists.wordList4, words4_, {});
    setWords(wordLists.wordList5, words5_, {"QUACK"});
    // A fixed seed makes each test repeatable; the spawn test's count of random-letter signs
    // depends on this value.
    hostRandomSeed(12345);
  }

  void TearDown() override {
    playState = savedState_;
    BackBuffer = savedBack_;
    std::memcpy(spriteBanks.HeroRightSprites, savedRight_, sizeof savedRight_);
    std::memcpy(spriteBanks.HeroDownSprites, savedDown_, sizeof savedDown_);
    std::memcpy(spriteBanks.HeroUpSprites, savedUp_, sizeof savedUp_);
    std::memcpy(spriteBanks.GlyphSprites, savedGlyphs_, sizeof savedGlyphs_);
    wordLists.wordList3 = savedLists_[0];
    wordLists.wordList4 = savedLists_[1];
    wordLists.wordList5 = savedLists_[2];
    std::memcpy(VIDEO_PAGE, savedVideo_.data(), PAGE_BYTES);
  }

  // A list holding exactly these words (each of the list's length).
  static void setWords(WordList& list, std::vector<uint8_t>& storage, std::initializer_list<std::string_view> words) {
    // A record is a length byte followed by the letters: for QUACK the stride is 6, byte 0 holds 5
    // and bytes 1..5 the letters. One zeroed record is added at the end, so an empty list still
    // has storage to point to. A word longer than wordLength would run into the next record.
    const int stride = list.wordLength + 1;
    storage.assign(static_cast<std::size_t>(stride) * (words.size() + 1), 0);
    int i = 0;
    for (std::string_view w : words) {
      storage[i * stride] = static_cast<uint8_t>(w.size());
      std::memcpy(&storage[i * stride + 1], w.data(), w.size());
      ++i;
    }
    list.storage = storage.data();
    list.count = static_cast<int16_t>(words.size());
  }
  void setWords3(std::initializer_list<std::string_view> w) { setWords(wordLists.wordList3, words3_, w); }
  void setWords4(std::initializer_list<std::string_view> w) { setWords(wordLists.wordList4, words4_, w); }
  void setWords5(std::initializer_list<std::string_view> w) { setWords(wordLists.wordList5, words5_, w); }

  // Paints the box of columns 0..w-1, rows 0..h-1 of a sprite in one colour.
  static void paint(uint8_t* sprite, uint8_t colour, int w = 30, int h = 30) {
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u) sprite[u + 30 * v] = colour;
  }

  uint8_t back(int x, int y) const { return back_[static_cast<std::size_t>(y) * 320 + x]; }
  void setBack(int x, int y, uint8_t c) { back_[static_cast<std::size_t>(y) * 320 + x] = c; }
  static uint8_t video(int x, int y) { return VIDEO_PAGE[y * 320 + x]; }

  // Leaves objectCount alone; a slot takes part in a step only if the test sets the count to
  // include it.
  void placeObject(int slot, ObjectKind kind, int16_t x, int16_t y, int16_t dx = 0, int16_t dy = 0) {
    FlyingObjects& o = playState.objects;
    o.kind[slot] = kind;
    o.x[slot] = x;
    o.y[slot] = y;
    o.dx[slot] = dx;
    o.dy[slot] = dy;
  }

  std::vector<uint8_t> back_;

 private:
  PlayState savedState_{};
  Page savedBack_ = nullptr;
  Sprite savedRight_[36], savedDown_[36], savedUp_[36], savedGlyphs_[45];
  WordList savedLists_[3];
  std::array<uint8_t, PAGE_BYTES> savedVideo_{};
  std::vector<SpriteBlock> blocks_;
  std::vector<uint8_t> words3_, words4_, words5_;
};

// True when an object stands at one of its four entry places.
inline bool atEntryEdge(int16_t x, int16_t y) {
  return ((x == -50 || x == 350) && y >= 0 && y < 200) || ((y == -50 || y == 250) && x >= 0 && x < 320);
}
