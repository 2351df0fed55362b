// The back buffer and the build's own picture file, loaded once per test
// process, for tests that draw whole screens with the real glyphs.
#pragma once

#include <filesystem>

#include "gfx/picture.h"
#include "gfx/screen.h"

inline void prepareGraphics() {
  if (BackBuffer == nullptr) allocBackBuffer();
  if (spriteBanks.GlyphSprites[0] == nullptr) {
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(QUORBLEX_DATA_DIR);
    loadPictureFile();
    std::filesystem::current_path(here);
  }
}
