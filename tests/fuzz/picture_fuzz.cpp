// The picture file: any bytes load as the 153 sprites or stop with 100 (a
// sprite not read whole); a loaded sprite holds its record's bytes.
#include <cstring>

#include "fuzz_support.h"
#include "gfx/picture.h"

namespace {

void forgetSprites() {
  for (Sprite* bank : {spriteBanks.HeroRightSprites, spriteBanks.HeroDownSprites, spriteBanks.HeroUpSprites})
    for (int i = 0; i < 36; ++i) bank[i] = nullptr;
  for (Sprite& s : spriteBanks.GlyphSprites) s = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepare();
  fuzz::writeFile("quorblex.pic", {reinterpret_cast<const char*>(data), size});
  fuzz::markHeap();
  bool loaded = true;
  try {
    loadPictureFile();
  } catch (const fuzz::Stopped& stop) {
    if (stop.status != 100) fuzz::fail("picture file stopped with " + std::to_string(stop.status));
    if (size >= 153u * SPRITE_BYTES) fuzz::fail("a whole picture file was refused");
    loaded = false;
  }
  if (loaded) {
    if (size < 153u * SPRITE_BYTES) fuzz::fail("a short picture file was taken");
    // Records interleave the banks frame by frame; the last nine are glyphs.
    if (std::memcmp(spriteBanks.HeroUpSprites[35], data + (35 * 4 + 2) * SPRITE_BYTES, SPRITE_BYTES) != 0 ||
        std::memcmp(spriteBanks.GlyphSprites[44], data + 152 * SPRITE_BYTES, SPRITE_BYTES) != 0)
      fuzz::fail("a sprite does not hold its record");
  }
  fuzz::releaseHeap();
  forgetSprites();
  return 0;
}
