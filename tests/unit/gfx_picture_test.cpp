// Loading quorblex.pic into the sprite banks, from generated files whose
// records carry their own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// loadPictureFile fills the global spriteBanks from a file in the current folder. The fixture
// therefore saves the banks and moves into a scratch folder, and undoes both after each test, so
// that other tests find their sprites and folder unchanged.
class GfxPicture : public testing::Test {
 protected:
  void SetUp() override {
    // A Sprite is a pointer, so these copies keep addresses and not pixels.
    std::copy(std::begin(spriteBanks.HeroRightSprites), std::end(spriteBanks.HeroRightSprites), savedRight_);
    std::copy(std::begin(spriteBanks.HeroDownSprites), std::end(spriteBanks.HeroDownSprites), savedDown_);
    std::copy(std::begin(spriteBanks.HeroUpSprites), std::end(spriteBanks.HeroUpSprites), savedUp_);
    std::copy(std::begin(spriteBanks.GlyphSprites), std::end(spriteBanks.GlyphSprites), savedGlyphs_);
    oldDir_ = fs::current_path();
    dir_ = freshScratchFolder("gfx_picture");
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The scratch folder is left before it is deleted, so the process never stands in a removed
    // folder.
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
    // The game holds its sprite blocks to the end; so do the tests, once the
    // banks are given back their own sprites.
    static auto* loaded = new std::vector<Sprite>;
    // The loaded addresses are collected before the saved ones overwrite them in the banks. The
    // vector is never freed, so the blocks stay reachable to the end of the process.
    for (Sprite s : spriteBanks.HeroRightSprites) loaded->push_back(s);
    for (Sprite s : spriteBanks.HeroDownSprites) loaded->push_back(s);
    for (Sprite s : spriteBanks.HeroUpSprites) loaded->push_back(s);
    for (Sprite s : spriteBanks.GlyphSprites) loaded->push_back(s);
    std::copy(std::begin(savedRight_), std::end(savedRight_), spriteBanks.HeroRightSprites);
    std::copy(std::begin(savedDown_), std::end(savedDown_), spriteBanks.HeroDownSprites);
    std::copy(std::begin(savedUp_), std::end(savedUp_), spriteBanks.HeroUpSprites);
    std::copy(std::begin(savedGlyphs_), std::end(savedGlyphs_), spriteBanks.GlyphSprites);
  }

  // Every byte of record r is r; `extra` bytes of 0xEE follow the records.
  void writePicture(int records, int extra = 0) {
    std::ofstream out(dir_ / "quorblex.pic", std::ios::binary);
    for (int r = 0; r < records; ++r) {
      // Record numbers run up to 152 and fit in one byte, so no two records look alike. Numbers
      // above 127 may turn negative as char, but read back through uint8_t they are themselves
      // again.
      const std::string record(SPRITE_BYTES, static_cast<char>(r));
      out << record;
    }
    out << std::string(static_cast<std::size_t>(extra), '\xEE');
  }

  // The record a sprite came from, or -1 when its bytes are not one record's.
  static int recordOf(Sprite s) {
    if (s == nullptr) return -1;
    // A block that straddles two records holds two values and gives -1, so a read at a wrong
    // offset shows up as well as a wrong order.
    return std::all_of(s, s + SPRITE_BYTES, [&](uint8_t b) { return b == s[0]; }) ? s[0] : -1;
  }

 private:
  Sprite savedRight_[36], savedDown_[36], savedUp_[36], savedGlyphs_[45];
  fs::path oldDir_, dir_;
};

TEST_F(GfxPicture, RecordsFillTheBanksInTheirOrder) {
  writePicture(PICTURE_RECORDS, 123);  // bytes after the last record are not read
  // Spoils the sprite colours first, so that the checks on entries 221 and 247 prove that the load
  // itself wrote them.
  for (int e = 220; e <= 247; ++e) setPaletteEntry(static_cast<uint8_t>(e), 1, 1, 1);
  loadPictureFile();

  std::set<Sprite> blocks;
  for (int i = 0; i < 36; ++i) {
    // The file deals its first 144 records out in turn: right, down, up, glyph. Index 12 thus
    // takes records 48 to 51, which is why HeroDownSprites[12] holds 49.
    EXPECT_EQ(recordOf(spriteBanks.HeroRightSprites[i]), 4 * i);
    EXPECT_EQ(recordOf(spriteBanks.HeroDownSprites[i]), 4 * i + 1);
    EXPECT_EQ(recordOf(spriteBanks.HeroUpSprites[i]), 4 * i + 2);
    EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[i]), 4 * i + 3);
    blocks.insert({spriteBanks.HeroRightSprites[i], spriteBanks.HeroDownSprites[i], spriteBanks.HeroUpSprites[i],
                   spriteBanks.GlyphSprites[i]});
  }
  for (int j = 0; j < 9; ++j) {
    // The nine records after the 36 rounds all go to the glyph bank, at 36 to 44.
    EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[36 + j]), 144 + j);
    blocks.insert(spriteBanks.GlyphSprites[36 + j]);
  }
  // The set holds addresses, so two sprites sharing a block would make it smaller than 36 * 4 + 9
  // = 153.
  EXPECT_EQ(blocks.size(), static_cast<std::size_t>(PICTURE_RECORDS)) << "one block per sprite";
  EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[0]), 3) << "A";
  EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[35]), 143) << "9";
  EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[GLYPH_QUESTION]), 144);
  EXPECT_EQ(recordOf(spriteBanks.GlyphSprites[GLYPH_PERIOD]), 152);
  EXPECT_EQ(recordOf(spriteBanks.HeroDownSprites[12]), 49) << "the standing pose";

  uint8_t r = 0, g = 0, b = 0;
  getPaletteEntry(221, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{48, 24, 0}));
  getPaletteEntry(247, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{63, 56, 56}));
}

TEST_F(GfxPicture, MissingFileStopsWithItsDosError) {
  // EXPECT_EXIT runs the load in a child process, so the exit does not end the test run. The exit
  // status equals the number in the message.
  EXPECT_EXIT(loadPictureFile(), testing::ExitedWithCode(2), "^Runtime error 002 at loadPictureFile\\.");
}

TEST_F(GfxPicture, ShortFileStopsAtTheLastRead) {
  // The file is one byte short of its full length, so the first 152 reads succeed and only the
  // last one fails.
  writePicture(PICTURE_RECORDS - 1, SPRITE_BYTES - 1);  // 152 records and most of one more
  EXPECT_EXIT(loadPictureFile(), testing::ExitedWithCode(100), "^Runtime error 100 at loadPictureFile\\.");
}

}  // namespace
