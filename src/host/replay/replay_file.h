// Inside the host layer: the replay file, a key script with a header and a
// trailer, so that a replay is also a script the virtual machine can run.
//
//   # quorblex replay 2                        the format
//   # version 1.0.0                            the program that recorded it
//   # start 1798172519123456789                its start, ns since 1970 (UTC)
//   # seed 3735928559                          the random numbers' seed
//   # switches -f                              the game's arguments, %-escaped
//   # data quorblex.w5 SHA256 data             each data file the run read:
//                                              its SHA-256 and where it came
//                                              from (current, data, missing)
//   # folder zentrova                          drive C's folders at the start
//   at 12 key a                                the key script: input, and a
//   at 70 check 6f1c0a2e                       check of the display and sound
//   # read 1 zentrova/quorblex/quorblex.cfg file HEX
//                                              a file of drive C as the game
//                                              found it at its Nth look there
//                                              (file and its bytes, none, or
//                                              other: no file it can read)
//   at 900 close                               the close button, or "end"
//   # wrote zentrova/quorblex/quorblex.top SHA256
//                                              a file the game wrote, as it
//                                              left it ("none": removed)
//   # exit close 0 12841803612 6f1c0a2e        how the run ended, its status,
//                                              game time in ns and the last
//                                              check of the display and sound
//   # end 57 1a2b3c4d                          the count and CRC-32 of the
//                                              lines above that belong to it
//
// Lines that belong to it: the header, every "at" line but snaps, the read,
// wrote and exit lines. Other comments, blank lines and added "at N snap
// NAME" lines leave the trailer true, so a replay with snaps added is a bug
// report. Files of format 1 are refused as of another format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/key_script.h"

namespace host {

constexpr int REPLAY_FORMAT = 2;

struct ReplayEntry {
  std::string path;  // relative to drive C, '/' between names
  bool folder = false;
  std::string bytes;  // a file's contents
};

// A data file the run read, and where from.
struct ReplayDataFile {
  enum From { CURRENT, DATA, MISSING };
  std::string name;    // quorblex.w5
  std::string sha256;  // 64 hex digits, "" when missing
  From from = MISSING;
};

struct ReplayHeader {
  std::string version;
  int64_t start = 0;  // ns since 1970, UTC
  uint32_t seed = 0;
  std::vector<std::string> switches;
  std::vector<ReplayDataFile> data;
  std::vector<ReplayEntry> driveC;
};

// A file of drive C as the game found it when it looked there.
struct DriveCRead {
  enum Found { FILE, NONE, OTHER };
  int64_t look = 0;  // the game's how-many-th look at drive C
  std::string path;  // relative to drive C
  Found found = NONE;
  std::string bytes;  // FILE: its contents
};

// A file of drive C the game wrote, as it left it.
struct DriveCWritten {
  std::string path;
  std::string sha256;  // "" when the game removed it
};

// How the recorded run ended.
struct ReplayExit {
  enum How { GAME, CLOSE, END } how = GAME;
  int status = 0;
  int64_t time = 0;    // the game clock, ns
  uint32_t check = 0;  // the display and sound at the end
};

struct Replay {
  ReplayHeader header;
  std::vector<ScriptEvent> events;  // in file order
  std::vector<DriveCRead> reads;    // in file order
  std::vector<DriveCWritten> written;
  std::optional<ReplayExit> exit;
  bool whole = false;  // the trailer was there and true
};

// What reading a replay found.
enum class ReplayProblem { NONE, OTHER_VERSION, DAMAGED };

struct ReplayReading {
  ReplayProblem problem = ReplayProblem::NONE;
  std::string message;  // one line, when there is a problem
  Replay replay;
};

// Reads a replay. A file that stops part way (no trailer; a last line without
// its line end is dropped, unless it is the trailer) reads with whole ==
// false.
ReplayReading readReplay(std::string_view text, std::string_view programVersion);

// Writes a replay as the run goes, each line flushed at once, so that a run
// killed part way leaves every line it wrote.
class ReplayWriter {
 public:
  explicit ReplayWriter(std::FILE* file) : file_(file) {}
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;
  ~ReplayWriter();

  void header(const ReplayHeader& header);
  void event(const ScriptEvent& event);
  void read(const DriveCRead& read);
  // The files written, the exit line and the trailer; then the file is
  // closed.
  void finish(const std::vector<DriveCWritten>& written, const ReplayExit& exit);

 private:
  void line(const std::string& text);
  std::FILE* file_;
  uint32_t crc_ = 0;
  int64_t count_ = 0;
};

// %-escapes a word: bytes that are blanks, controls, not ASCII or '%'; an
// empty word is a lone "%". unescapeWord undoes it (false when malformed).
std::string escapeWord(std::string_view word);
bool unescapeWord(std::string_view text, std::string& word);

// The names of the data files a run reads, in the order the header lists them.
extern const char* const DATA_FILE_NAMES[5];

}  // namespace host
