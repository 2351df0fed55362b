// The build's data files loaded once per benchmark process: the back buffer,
// the sprites and the word lists, as start-up leaves them.
#pragma once

#include <unistd.h>

#include "game/word_lists.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

inline bool loadGameData() {
  static const bool loaded = [] {
    if (chdir(QUORBLEX_DATA_DIR) != 0) return false;
    setGraphicsMode();
    allocBackBuffer();
    loadPictureFile();
    loadWordLists();
    return true;
  }();
  return loaded;
}
