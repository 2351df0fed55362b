// The standard framed page and the intro page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/keyboard.h"
#include "gfx/pages.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"

namespace {

// Every glyph is a single 225 pixel at its top-left corner, so the title
// shows as one pixel per letter.
class GfxPages : public testing::Test {
 protected:
  void SetUp() override {
    if (BackBuffer == nullptr) allocBackBuffer();
    std::copy(std::begin(spriteBanks.GlyphSprites), std::end(spriteBanks.GlyphSprites), saved_);
    dot_.assign(SPRITE_BYTES, 0);
    dot_[0] = 225;
    std::fill(std::begin(spriteBanks.GlyphSprites), std::end(spriteBanks.GlyphSprites), dot_.data());
  }
  void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), spriteBanks.GlyphSprites); }

  std::vector<uint8_t> dot_;
  Sprite saved_[45];
};

TEST_F(GfxPages, StandardPageColours) {
  clearPage(7, BackBuffer);
  showStandardPage();
  struct Case {
    int16_t x, y;
    uint8_t colour;
  };
  const Case cases[] = {
      {0, 0, 0},       {319, 199, 199}, {100, 10, 10},   {24, 100, 100}, {295, 100, 100}, {100, 171, 171},
      {100, 100, 129}, {26, 21, 50},    {293, 169, 198}, {25, 20, 100},  {294, 170, 50},  {25, 120, 0},
      {294, 120, 0},   {160, 20, 100},  {160, 170, 50},  {60, 24, 231},  {240, 24, 231},  {260, 24, 53},
  };
  for (const Case& c : cases) EXPECT_EQ(getPixel(c.x, c.y, BackBuffer), c.colour) << c.x << "," << c.y;
  EXPECT_TRUE(std::equal(BackBuffer, BackBuffer + PAGE_BYTES, VIDEO_PAGE)) << "copied to the screen";
}

TEST_F(GfxPages, IntroPageWaitsForAKeyAndSwallowsIt) {
  flushKeys();
  host::pushKey(0, 59);  // an extended key ends it as well as any other
  host::pushKey('x', 0);
  showIntroPage();
  EXPECT_FALSE(hostKeyPressed()) << "the keys are not passed on";
  EXPECT_TRUE(std::equal(BackBuffer, BackBuffer + PAGE_BYTES, VIDEO_PAGE));
  // The "H" of the first line, pen (80, 60): its lowest stroke pixels on the
  // base row 58 in the shadow's two layers.
  EXPECT_EQ(getPixel(81, 58, VIDEO_PAGE), 225);
  EXPECT_EQ(getPixel(82, 58, VIDEO_PAGE), 231);
  // The last line, "press a key...", pen (220, 168): the "p" descends to row 168.
  EXPECT_EQ(getPixel(221, 168, VIDEO_PAGE), 225);
  EXPECT_EQ(getPixel(222, 168, VIDEO_PAGE), 231);
}

}  // namespace
