// The picture file quorblex.pic and the four sprite banks.
#include "gfx/picture.h"

#include "gfx/palette.h"
#include "host/pc/host.h"
#include "host/pc/runtime_files.h"

SpriteBanks spriteBanks = {};

namespace {

constexpr const char* PLACE = "loadPictureFile";

// Each sprite gets a block of its own, filled from the next record.
void loadSprite(RecordFile& file, Sprite& slot) {
  slot = static_cast<Sprite>(hostGetMem(SPRITE_BYTES, PLACE));
  ioCheck(file.read(slot), PLACE);
}

}  // namespace

void loadPictureFile() {
  writeSpriteColours();
  RecordFile file(SPRITE_BYTES);
  ioCheck(file.openRead("quorblex.pic"), PLACE);
  // The first 144 records interleave the banks frame by frame; the nine signs
  // follow on their own. Anything after the last record is not read.
  for (int i = 0; i < 36; ++i) {
    loadSprite(file, spriteBanks.HeroRightSprites[i]);
    loadSprite(file, spriteBanks.HeroDownSprites[i]);
    loadSprite(file, spriteBanks.HeroUpSprites[i]);
    loadSprite(file, spriteBanks.GlyphSprites[i]);
  }
  for (int i = 36; i < 45; ++i) loadSprite(file, spriteBanks.GlyphSprites[i]);
  ioCheck(file.close(), PLACE);
}

void drawSprite(const uint8_t* sprite, int x, int y, int columns, int rows, uint8_t lift, const ClipBox& clip,
                Page page) {
  if (sprite == nullptr) return;
  for (int u = 0; u < columns && u < SPRITE_SIZE; ++u) {
    for (int v = 0; v < rows && v < SPRITE_SIZE; ++v) {
      const uint8_t p = sprite[u + SPRITE_SIZE * v];
      if (p == 0 || !clip.holds(x + u, y + v)) continue;
      putPixel(static_cast<int16_t>(x + u), static_cast<int16_t>(y + v), static_cast<uint8_t>(p + lift), page);
    }
  }
}
