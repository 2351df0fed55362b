// The high-score table c:\zentrova\quorblex\quorblex.top.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct HighScoreRecord {
  uint8_t nameLength;
  char name[8];
  int16_t score;  // little-endian on disk
};
#pragma pack(pop)
static_assert(sizeof(HighScoreRecord) == 11);

void enterHighScore();
