// The high-score table with its merge: any table either stops with 100 (a
// record not read whole) and stays as it was, or comes back with every old
// record in its order and at most the one new entry among them; no
// temporary file is left either way.
#include <filesystem>
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "game/play_state.h"
#include "scores/high_scores.h"

namespace {

constexpr std::size_t RECORD = sizeof(HighScoreRecord);

// The old table is the new one less at most one record.
bool keepsEveryRecord(const std::string& before, const std::string& after) {
  if (after == before) return true;
  if (after.size() != before.size() + RECORD) return false;
  std::size_t i = 0;
  while (i < before.size() && after.compare(i, RECORD, before, i, RECORD) == 0) i += RECORD;
  return after.compare(i + RECORD, std::string::npos, before, i, std::string::npos) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepareGraphics();
  FuzzedDataProvider input(data, size);
  const bool missing = input.ConsumeIntegralInRange<int>(0, 15) == 0;
  playState.score = input.ConsumeIntegralInRange<int32_t>(1, 70000);
  highScoreEntry().playerName.clear();
  for (char c : input.ConsumeRandomLengthString(10))
    if (highScoreEntry().playerName.length < 8 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
      highScoreEntry().playerName.append(c);
  const std::string before = input.ConsumeRemainingBytesAsString();

  const std::string folder = fuzz::driveC() + "/zentrova/quorblex";
  const std::string table = folder + "/quorblex.top";
  std::filesystem::remove(table);
  if (!missing) fuzz::writeFile(table, before);
  try {
    mergeHighScores();
  } catch (const fuzz::Stopped& stop) {
    if (stop.status != 100 || missing || before.size() % RECORD == 0)
      fuzz::fail("the merge stopped with " + std::to_string(stop.status));
    if (fuzz::readFile(table) != before) fuzz::fail("a table that could not be read was changed");
  }
  const std::string after = fuzz::readFile(table);
  if (missing ? after.size() != 11 * RECORD : !keepsEveryRecord(before, after))
    fuzz::fail("the merge lost or damaged a record");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  if (files != 1) fuzz::fail("a temporary file was left behind");
  return 0;
}
