// Inside the host layer: the replay file, a key script with a header and a
// trailer, so that a replay is also a script the virtual machine can run.
//
//   # quorblex replay 1                        the format
//   # version 1.0.0                            the program that recorded it
//   # seed 3735928559                          the random numbers' seed
//   # switches -f                              the game's arguments, %-escaped
//   # folder zentrova                          drive C as it was at the start:
//   # file zentrova/quorblex/quorblex.cfg HEX  its folders and files, in hex
//   at 12 key a                                the key script: input, and a
//   at 70 check 6f1c0a2e                       check of the display and tones
//   at 900 close                               the close button, or "end"
//   # exit close 0 12841803612                 how the run ended, its status
//                                              and game time in ns
//   # end 57 1a2b3c4d                          the count and CRC-32 of the
//                                              lines above that belong to it
//
// Lines that belong to it: the header, every "at" line but snaps, the exit
// line. Other comments, blank lines and added "at N snap NAME" lines leave
// the trailer true, so a replay with snaps added is a bug report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/key_script.h"

namespace host {

constexpr int REPLAY_FORMAT = 1;

struct ReplayEntry {
  std::string path;  // relative to drive C, '/' between names
  bool folder = false;
  std::string bytes;  // a file's contents
};

struct ReplayHeader {
  std::string version;
  uint32_t seed = 0;
  std::vector<std::string> switches;
  std::vector<ReplayEntry> driveC;
};

// How the recorded run ended.
struct ReplayExit {
  enum How { GAME, CLOSE, END } how = GAME;
  int status = 0;
  int64_t time = 0;  // the game clock, ns
};

struct Replay {
  ReplayHeader header;
  std::vector<ScriptEvent> events;  // in file order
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
// its line end is dropped) reads with whole == false.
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
  // The exit line and the trailer; then the file is closed.
  void finish(const ReplayExit& exit);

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

}  // namespace host
