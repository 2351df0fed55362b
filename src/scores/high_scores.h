// The high-score table c:\zentrova\quorblex\quorblex.top.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/keyboard.h"
#include "base/short_string.h"

#pragma pack(push, 1)
struct HighScoreRecord {
  uint8_t nameLength;
  char name[8];
  int16_t score;  // little-endian on disk
};
#pragma pack(pop)
static_assert(sizeof(HighScoreRecord) == 11);

constexpr std::string_view HIGH_SCORE_FILE = "c:\\zentrova\\quorblex\\quorblex.top";
// The merge is written first to a file of this name (with a unique suffix)
// and then takes the table's name.
constexpr std::string_view HIGH_SCORE_TEMP = "c:\\zentrova\\quorblex\\tmp";

// The whole entry: name, merge, table, a key. Called by gameOver with a
// positive score.
void enterHighScore();

// The entry of a game's score, while the name is typed.
struct HighScoreEntry {
  ShortString<8> playerName;  // the name typed so far: digits and capitals
};
HighScoreEntry& highScoreEntry();
// One key of the name entry (its drawing included); true when the key was
// Enter, which ends the entry.
bool takeNameKey(KeyCode key);
// Merges playerName with the game score into the file and draws the top
// ten on a fresh standard page; the score is -1 once the entry is placed.
void mergeHighScores();
