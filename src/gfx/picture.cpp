// The picture file quorblex.pic and the four sprite banks.
#include "gfx/picture.h"

#include <algorithm>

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

namespace {

// A clip box that lies on the screen holds only pixels whose address is
// their own place on the page.
bool onScreen(const ClipBox& clip) {
  return clip.left >= 0 && clip.right < SCREEN_WIDTH && clip.top >= 0 && clip.bottom < SCREEN_HEIGHT;
}

}  // namespace

void drawSprite(const uint8_t* sprite, int x, int y, int columns, int rows, uint8_t lift, const ClipBox& clip,
                Page page) {
  if (sprite == nullptr || page == nullptr) return;
  const ClippedBox box = clipBox(x, y, std::min(columns, SPRITE_SIZE), std::min(rows, SPRITE_SIZE), clip);
  if (box.empty()) return;
  if (!onScreen(clip)) {
    // Clipped partly off the screen, a pixel may run on into a neighbouring
    // row through the row table: drawn pixel by pixel, as addressed.
    for (int v = box.firstRow; v < box.lastRow; ++v)
      for (int u = box.firstColumn; u < box.lastColumn; ++u)
        if (const uint8_t p = sprite[u + SPRITE_SIZE * v]; p != 0)
          putPixel(static_cast<int16_t>(int64_t{x} + u), static_cast<int16_t>(int64_t{y} + v),
                   static_cast<uint8_t>(p + lift), page);
    return;
  }
  for (int v = box.firstRow; v < box.lastRow; ++v) {
    const uint8_t* in = sprite + SPRITE_SIZE * v;
    uint8_t* out = page + (y + v) * SCREEN_WIDTH;
    for (int u = box.firstColumn; u < box.lastColumn; ++u)
      if (in[u] != 0) out[x + u] = static_cast<uint8_t>(in[u] + lift);
  }
}
