// Name entry and the high-score file: the new entry is merged into the
// table in score order while the first ten ranks are drawn on the screen.
#include "scores/high_scores.h"

#include <cstring>
#include <string>

#include "base/keyboard.h"
#include "base/short_string.h"
#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/pages.h"
#include "gfx/screen.h"
#include "host/pc/host.h"
#include "host/pc/runtime_files.h"

namespace {

HighScoreEntry nameEntry;

constexpr uint16_t RECORD_SIZE = sizeof(HighScoreRecord);
constexpr int SHOWN_RANKS = 10;
constexpr int16_t LOW_RANK_ROW = 165;  // a new entry ranked below the top ten

int16_t storedScore(const HighScoreRecord& record) {
  uint8_t bytes[2];
  std::memcpy(bytes, &record.score, 2);
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void storeScore(HighScoreRecord& record, int16_t score) {
  const auto value = static_cast<uint16_t>(score);
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  std::memcpy(&record.score, bytes, 2);
}

// The bytes of the name past its length are zero.
HighScoreRecord makeRecord(std::string_view name, int16_t score) {
  HighScoreRecord record{};
  record.nameLength = static_cast<uint8_t>(name.size() < 8 ? name.size() : 8);
  std::memcpy(record.name, name.data(), record.nameLength);
  storeScore(record, score);
  return record;
}

// A length byte above 8 would reach past the record: such a name is shown
// as its first 8 characters (the record itself goes back to the file as read).
std::string_view recordName(const HighScoreRecord& record) {
  return {record.name, record.nameLength < 8 ? record.nameLength : std::size_t{8}};
}

int16_t rankRow(int32_t rank) { return static_cast<int16_t>(50 + 10 * rank); }

void drawNumber(int32_t n, int16_t x, int16_t y) { drawShadowText(std::to_string(n), x, y, VIDEO_PAGE); }

bool isNameCharacter(KeyCode k) { return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }

// A fresh table: ten placeholders. It is written under a temporary name
// and then put in place, so that a stop part way never leaves a table with
// half a record in it.
void createPlaceholderTable() {
  RecordFile fresh(RECORD_SIZE);
  ioCheck(fresh.createReplacement(HIGH_SCORE_TEMP, HIGH_SCORE_FILE), "enterHighScore: create table");
  const HighScoreRecord placeholder = makeRecord("...", 0);
  for (int i = 0; i < 10; ++i) ioCheck(fresh.write(&placeholder), "enterHighScore: write table");
  ioCheck(fresh.commit(), "enterHighScore: commit table");
  ioCheck(fresh.close(), "enterHighScore: close table");
  ioCheck(fresh.replace(), "enterHighScore: name table");
}

void drawEntry(std::string_view name, int16_t score, int16_t y) {
  drawShadowText(name, 120, y, VIDEO_PAGE);
  drawNumber(score, 180, y);
}

}  // namespace

void mergeHighScores() {
  showStandardPage();
  // Wider than the ranks the screen shows, so that a table of more than
  // 32767 records cannot wrap the counter back into the drawn rows.
  int32_t rank = 0;

  // Another game saving at the same moment waits until this one's table is
  // in place, and then merges into it: both entries land.
  const FolderLock saving(HIGH_SCORE_FILE);

  RecordFile table(RECORD_SIZE);
  if (table.openRead(HIGH_SCORE_FILE) != 0) {
    // Placeholders only where there really is no table. One that is there
    // but cannot be read holds every score ever made: it is reported as a
    // table that could not be read and left as it is.
    if (!dosFileMissing(HIGH_SCORE_FILE)) runtimeError(100, "enterHighScore: open table");
    createPlaceholderTable();
    ioCheck(table.openRead(HIGH_SCORE_FILE), "enterHighScore: open table");
  }
  RecordFile merged(RECORD_SIZE);
  ioCheck(merged.createReplacement(HIGH_SCORE_TEMP, HIGH_SCORE_FILE), "enterHighScore: create tmp");

  bool placed = false;
  for (;;) {
    bool end = false;
    ioCheck(table.atEnd(end), "enterHighScore: end of table");
    if (end) break;

    ++rank;
    if (rank <= SHOWN_RANKS) drawNumber(rank, 100, rankRow(rank));

    HighScoreRecord record{};
    ioCheck(table.read(&record), "enterHighScore: read table");

    // A tie places the newer entry above the older one.
    if (!placed && playState.score >= static_cast<int32_t>(storedScore(record))) {
      const HighScoreRecord entry = makeRecord(nameEntry.playerName.view(), static_cast<int16_t>(playState.score));
      ioCheck(merged.write(&entry), "enterHighScore: write tmp");
      int16_t y = LOW_RANK_ROW;
      if (rank <= SHOWN_RANKS) {
        y = rankRow(rank);
        drawShadowText("*", 80, y, VIDEO_PAGE);
      } else {
        drawNumber(rank, 100, y);
      }
      drawEntry(recordName(entry), storedScore(entry), y);
      ++rank;
      playState.score = -1;
      placed = true;
      if (rank <= SHOWN_RANKS) drawNumber(rank, 100, rankRow(rank));
    }

    if (rank <= SHOWN_RANKS) drawEntry(recordName(record), storedScore(record), rankRow(rank));
    ioCheck(merged.write(&record), "enterHighScore: write tmp");
  }

  // The new table takes the old one's name in one step, after it has reached
  // the disk: at every moment the file on disk is the old table or the new
  // one. (Erasing the old file first and renaming afterwards would lose
  // every score to a stop in between.)
  ioCheck(table.close(), "enterHighScore: close table");
  ioCheck(merged.commit(), "enterHighScore: commit tmp");
  ioCheck(merged.close(), "enterHighScore: close tmp");
  ioCheck(merged.replace(), "enterHighScore: rename tmp");
}

bool takeNameKey(KeyCode key) {
  if (key != KEY_BACKSPACE && key != KEY_ENTER && !isNameCharacter(key)) return false;
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');

  if (key == KEY_BACKSPACE) nameEntry.playerName.dropLast();

  // The page background from just after the last kept character to column
  // 291; this also wipes a character taken back.
  const int16_t n = nameEntry.playerName.length;
  fillRampRows(static_cast<int16_t>(62 + 20 * n), 90, 130, static_cast<int16_t>(230 - 20 * n), 29, VIDEO_PAGE);

  if (isNameCharacter(key) && n < 8) {
    const char c = static_cast<char>(key);
    drawBigText(std::string_view(&c, 1), static_cast<int16_t>(60 + 20 * n), 100, 1, VIDEO_PAGE);
    nameEntry.playerName.append(c);
  }
  return key == KEY_ENTER;
}

void enterHighScore() {
  showStandardPage();
  drawBigText("name:", 60, 60, 1, VIDEO_PAGE);
  nameEntry.playerName.clear();
  flushKeys();
  // Every key but backspace, Enter, digits and letters is passed over.
  do {
    pollKey();
  } while (!takeNameKey(keyboard.lastKey));

  mergeHighScores();
  drawShadowText("press a key...", 220, 168, VIDEO_PAGE);
  waitKey();
}

HighScoreEntry& highScoreEntry() { return nameEntry; }
