// The high-score table c:\zentrova\quorblex\quorblex.top.
#pragma once

#include <cstdint>
#include <string_view>

#pragma pack(push, 1)
struct HighScoreRecord {
  uint8_t nameLength;
  char name[8];
  int16_t score;  // little-endian on disk
};
#pragma pack(pop)
static_assert(sizeof(HighScoreRecord) == 11);

constexpr std::string_view HIGH_SCORE_FILE = "c:\\zentrova\\quorblex\\quorblex.top";
// The merge is written here first and then takes the table's name.
constexpr std::string_view HIGH_SCORE_TEMP = "c:\\zentrova\\quorblex\\tmp";

void enterHighScore();
