/*
 * Turns a recorded run into lines of text and back, both directions keeping the same running count
 * and CRC-32 so that the trailer can prove the lines above it. Reading takes one line at a time:
 * the word after a lone '#' picks the handler, a line that does not begin with '#' goes to the key
 * script's parser, and a problem noted in the result stops the loop. Writing has a fixed order:
 * the header first, then events and reads as they happen, then finish, which seals and closes the
 * file. The reader needs that order, since the first event, read, wrote or exit line ends the
 * header.
 */
#include "host/replay/replay_file.h"

#include <charconv>
#include <zlib.h>

namespace host {

namespace {

// The blank at the end belongs to it: whatever follows on the line must be the format number
// alone. headerStart in recordings_folder.cpp compares the same 18 characters with its own
// literal, so the two must change together.
constexpr std::string_view MAGIC = "# quorblex replay ";

// The line comes without its end, so the '\n' is added here. It makes the division into lines
// count too: "ab", "c" and "a", "bc" give different input.
uint32_t addLine(uint32_t crc, std::string_view line) {
  crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(line.data()), static_cast<uInt>(line.size())));
  return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>("\n"), 1));
}

std::string hexOf(std::string_view bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that a byte of 128 or more cannot become a negative index: 0xE9 gives 14 and 9,
  // "e9".
  for (unsigned char c : bytes) {
    hex += DIGITS[c >> 4];
    hex += DIGITS[c & 15];
  }
  return hex;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An empty hex is no error and gives no bytes. After false, bytes may hold the part read before
// the bad digit.
bool bytesOf(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

// The whole word must be the number: "12x" stops at the 'x' and is refused, though value may
// already hold 12. from_chars takes a minus for signed types, hence the test of the first
// character, and in base 16 it takes no "0x".
template <typename T>
bool number(std::string_view word, T& value, int base = 10) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return !word.empty() && word.front() != '-' && ec == std::errc() && end == word.data() + word.size();
}

// The words are views into line and live only as long as its text. A run of blanks separates like
// a single one, so an empty word cannot be told from none; this is why escapeWord and shaWord have
// a sign for empty.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A path on drive C must stay on it: relative, no empty, "." or ".." names.
bool safeDrivePath(std::string_view path) {
  // Expects the path already unescaped. These tests also leave the loop no empty last name to
  // handle.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view name = path.substr(start, slash - start);
    // A NUL can come from "%00"; a C string made of the path would end there and name another
    // file.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return false;
    start = slash + 1;
  }
  return true;
}

// Each table is in the order of its enum in replay_file.h, as the index is cast to the enum when
// reading and the enum indexes the table when writing.
constexpr const char* HOW_NAMES[3] = {"game", "close", "end"};
constexpr const char* FROM_NAMES[3] = {"current", "data", "missing"};
constexpr const char* FOUND_NAMES[3] = {"file", "none", "other"};

template <std::size_t N>
int nameIndex(std::string_view word, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

// A SHA-256 as 64 lower-case hex digits, or "-" for none ("").
bool shaOf(std::string_view word, std::string& sha) {
  sha.clear();
  if (word == "-") return true;
  if (word.size() != 64) return false;
  for (char c : word)
    if (hexDigit(c) < 0 || (c >= 'A' && c <= 'F')) return false;
  sha = std::string(word);
  return true;
}

// Without the "-" the word would vanish when the line is split, and the line would be one word
// short.
std::string shaWord(const std::string& sha) { return sha.empty() ? "-" : sha; }

}  // namespace

// A data line that names any other file is refused as damage.
const char* const DATA_FILE_NAMES[5] = {"quorblex.pic", "quorblex.w3", "quorblex.w4", "quorblex.w5", "quorblex.mod"};

// The result has no blank in it, so it stays one word: "a b" becomes "a%20b". A '%' in the word is
// written "%25", so the lone "%" can only mean the empty word.
std::string escapeWord(std::string_view word) {
  if (word.empty()) return "%";
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : word) {
    if (c <= ' ' || c >= 127 || c == '%') {
      out += '%';
      out += DIGITS[c >> 4];
      out += DIGITS[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool unescapeWord(std::string_view text, std::string& word) {
  word.clear();
  if (text == "%") return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      word += text[i];
      continue;
    }
    // Two digits must follow: in "%4" i + 2 is 2, the size, so it is refused; in "%41" it is 2 of
    // 3, and the result is 'A'.
    if (i + 2 >= text.size()) return false;
    int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    word += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

namespace {

// Reads a replay line by line; each covered line goes into the count and CRC
// that the trailer must match.
class ReplayReader {
 public:
  ReplayReader(std::string_view programVersion) : programVersion_(programVersion) {}

  ReplayReading read(std::string_view text) {
    while (!text.empty() && !failed()) {
      std::size_t end = text.find('\n');
      // A line cut off part way: the file stops here. Only the trailer may
      // have lost its line end and nothing else (an editor's doing).
      if (end == std::string_view::npos && text.substr(0, 6) != "# end ") break;
      unended_ = end == std::string_view::npos;
      std::string_view line = text.substr(0, end);
      text.remove_prefix(unended_ ? text.size() : end + 1);
      ++lineNumber_;
      // Dropped before the CRC is taken, so a file whose line ends became CR LF still matches its
      // trailer.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      readLine(line);
    }
    if (failed()) return std::move(reading_);
    // Also reached when the first line has no line end, as the loop leaves before counting it.
    if (lineNumber_ == 0) return fail(ReplayProblem::DAMAGED, "empty: not a replay");
    // Nothing after the header ended it, so it is checked here; a problem found goes out with the
    // result.
    if (inHeader_) leaveHeader();
    return std::move(reading_);
  }

 private:
  bool failed() const { return reading_.problem != ReplayProblem::NONE; }

  ReplayReading& fail(ReplayProblem problem, std::string message) {
    reading_.problem = problem;
    reading_.message = std::move(message);
    return reading_;
  }
  void damaged(const std::string& why) {
    fail(ReplayProblem::DAMAGED, "damaged at line " + std::to_string(lineNumber_) + ": " + why);
  }

  // Must take in just the lines that ReplayWriter::line counted, in the same order; one comment
  // more or less and a true trailer no longer matches.
  void cover(std::string_view line) {
    crc_ = addLine(crc_, line);
    ++count_;
  }

  // The header is over: it must be whole and of this program.
  bool leaveHeader() {
    inHeader_ = false;
    // Data, folder and file lines may be missing. The version is compared only after this test, so
    // an incomplete header counts as damage whatever version it names.
    if (!sawVersion_ || !sawStart_ || !sawSeed_ || !sawSwitches_) {
      damaged("the header is not complete");
      return false;
    }
    if (replay().header.version != programVersion_) {
      fail(ReplayProblem::OTHER_VERSION,
           "recorded by quorblex " + replay().header.version + "; this is quorblex " + std::string(programVersion_));
      return false;
    }
    return true;
  }

  Replay& replay() { return reading_.replay; }

  void readLine(std::string_view line) {
    if (lineNumber_ == 1) return readMagic(line);
    std::vector<std::string_view> words = splitWords(line);
    // After the trailer only blank lines may follow; even a comment is refused.
    if (ended_) {
      if (!words.empty()) damaged("more after the end line");
      return;
    }
    if (words.empty()) return;
    if (words[0].front() != '#') return readEvent(line);
    // The '#' must stand alone: "#end" gives an empty key and passes as a comment.
    std::string_view key = words[0] == "#" && words.size() > 1 ? words[1] : "";
    if (key == "end") return readEnd(words);
    if (key == "exit") return readExit(line, words);
    if (key == "read") return readRead(line, words);
    if (key == "wrote") return readWritten(line, words);
    // Once the header is over its keys mean nothing: a "# seed 7" below the first event is a
    // comment and is not covered.
    if (inHeader_ && readHeaderLine(key, words)) cover(line);
    // Any other comment is somebody's own.
  }

  void readMagic(std::string_view line) {
    int format = 0;
    if (line.substr(0, MAGIC.size()) != MAGIC) {
      fail(ReplayProblem::DAMAGED, "not a replay (its first line is not \"# quorblex replay N\")");
      return;
    }
    if (!number(line.substr(MAGIC.size()), format)) return damaged("the format is no number");
    if (format != REPLAY_FORMAT) {
      fail(ReplayProblem::OTHER_VERSION,
           "replay format " + std::to_string(format) + "; this quorblex reads format " + std::to_string(REPLAY_FORMAT));
      return;
    }
    cover(line);
  }

  // True for a header line, read; false for a comment of somebody's own.
  bool readHeaderLine(std::string_view key, const std::vector<std::string_view>& words) {
    const std::size_t n = words.size();
    ReplayHeader& h = replay().header;
    if (key == "version" && n == 3) {
      h.version = std::string(words[2]);
      sawVersion_ = true;
    } else if (key == "start" && n == 3) {
      if (!number(words[2], h.start)) damaged("the start is no number");
      sawStart_ = true;
    } else if (key == "data" && n == 5) {
      ReplayDataFile file;
      file.name = std::string(words[2]);
      const int from = nameIndex(words[4], FROM_NAMES);
      // The last test ties the two words together: "missing" must come with "-", and the other two
      // with a SHA-256.
      if (nameIndex(words[2], DATA_FILE_NAMES) < 0 || !shaOf(words[3], file.sha256) || from < 0 ||
          (from == ReplayDataFile::MISSING) != file.sha256.empty())
        damaged("the data line must be \"# data NAME SHA256|- current|data|missing\"");
      // The 0 only keeps the cast within the enum; with from below 0 the reading has already
      // failed.
      file.from = static_cast<ReplayDataFile::From>(from < 0 ? 0 : from);
      h.data.push_back(std::move(file));
    } else if (key == "seed" && n == 3) {
      if (!number(words[2], h.seed)) damaged("the seed is no number");
      sawSeed_ = true;
    } else if (key == "switches") {
      // No words after the key means no arguments; an empty argument arrives as "%".
      for (std::size_t i = 2; i < n; ++i) {
        std::string word;
        if (!unescapeWord(words[i], word)) damaged("a switch is badly escaped");
        h.switches.push_back(std::move(word));
      }
      sawSwitches_ = true;
    } else if ((key == "folder" && n == 3) || (key == "file" && (n == 3 || n == 4))) {
      ReplayEntry entry;
      entry.folder = key == "folder";
      if (!unescapeWord(words[2], entry.path) || !safeDrivePath(entry.path))
        damaged("a path that leaves drive C or is badly escaped");
      else if (!entry.folder && n == 4 && !bytesOf(words[3], entry.bytes))
        damaged("a file's contents are not hex");
      h.driveC.push_back(std::move(entry));
    } else if (key == "version" || key == "start" || key == "seed" || key == "data" || key == "folder" ||
               key == "file") {
      // A known key with the wrong number of words is damage, not a comment; otherwise a spoilt "#
      // start 12 34" would be passed over in silence.
      damaged("a header line that cannot be read");
    } else {
      return false;
    }
    return true;
  }

  void readEvent(std::string_view line) {
    if (inHeader_ && !leaveHeader()) return;
    std::string error;
    std::vector<ScriptEvent>& events = replay().events;
    std::size_t before = events.size();
    if (!parseScriptLine(line, events, error)) return damaged(error);
    // The line must have added exactly one event, which also makes the back() below valid.
    if (events.size() != before + 1) return damaged("one event a line (\"type\" is no replay's)");
    if (events.back().kind != ScriptEvent::SNAP) cover(line);
  }

  void readExit(std::string_view line, const std::vector<std::string_view>& words) {
    if (inHeader_ && !leaveHeader()) return;
    ReplayExit exit;
    // The word is looked at before the count of words is checked, so it needs its own test of the
    // size.
    const int how = words.size() > 2 ? nameIndex(words[2], HOW_NAMES) : -1;
    if (words.size() != 6 || how < 0 || !number(words[3], exit.status) || !number(words[4], exit.time) ||
        !number(words[5], exit.check, 16) || words[5].size() > 8)
      return damaged("the exit line must be \"# exit game|close|end STATUS NS CHECK\"");
    exit.how = static_cast<ReplayExit::How>(how);
    replay().exit = exit;
    cover(line);
  }

  // True when the path was read and stays on drive C.
  bool drivePath(std::string_view word, std::string& path) {
    // Unescaping comes first, so that "%2E%2E" is judged as the ".." it stands for.
    if (unescapeWord(word, path) && safeDrivePath(path)) return true;
    damaged("a path that leaves drive C or is badly escaped");
    return false;
  }

  void readRead(std::string_view line, const std::vector<std::string_view>& words) {
    if (inHeader_ && !leaveHeader()) return;
    DriveCRead read;
    const int found = words.size() > 4 ? nameIndex(words[4], FOUND_NAMES) : -1;
    const std::size_t n = words.size();
    // Five words with "file" mean an empty file; a sixth word is allowed for "file" only.
    if (n < 5 || n > 6 || found < 0 || (found != DriveCRead::FILE && n == 6) || !number(words[2], read.look))
      return damaged("the read line must be \"# read LOOK PATH file [HEX]|none|other\"");
    if (!drivePath(words[3], read.path)) return;
    if (n == 6 && !bytesOf(words[5], read.bytes)) return damaged("a file's contents are not hex");
    // Looks must rise strictly: 3, 7 passes, 7, 7 does not. The session waits for the next read's
    // look number while its own only goes up, so a read out of order would hold back every one
    // after it.
    if (!replay().reads.empty() && replay().reads.back().look >= read.look)
      return damaged("the reads are not in the order of the game's looks");
    read.found = static_cast<DriveCRead::Found>(found);
    replay().reads.push_back(std::move(read));
    cover(line);
  }

  void readWritten(std::string_view line, const std::vector<std::string_view>& words) {
    if (inHeader_ && !leaveHeader()) return;
    DriveCWritten written;
    if (words.size() != 4 || !shaOf(words[3], written.sha256))
      return damaged("the wrote line must be \"# wrote PATH SHA256|-\"");
    if (!drivePath(words[2], written.path)) return;
    replay().written.push_back(std::move(written));
    cover(line);
  }

  // The trailer is not covered itself. Without its line end it may be a cut one: if it does not
  // match, the replay is left not whole instead of damaged.
  void readEnd(const std::vector<std::string_view>& words) {
    uint32_t wantCrc = 0;
    int64_t wantCount = 0;
    const bool readable = words.size() == 4 && number(words[2], wantCount) && number(words[3], wantCrc, 16);
    // A trailer without its line end that is not true was cut part way.
    if (unended_ && (!readable || wantCount != count_ || wantCrc != crc_)) return;
    if (!readable) return damaged("the end line must be \"# end COUNT CRC\"");
    // Before the comparison, so that a replay of another version is reported as that, not as a
    // mismatch.
    if (inHeader_ && !leaveHeader()) return;
    if (wantCount != count_ || wantCrc != crc_)
      return damaged("the lines above do not match the end line's count and CRC");
    ended_ = true;
    replay().whole = true;
  }

  std::string_view programVersion_;
  ReplayReading reading_;
  // Counts blank lines and comments too, for the messages; count_ has the covered lines only.
  int lineNumber_ = 0;
  uint32_t crc_ = 0;
  int64_t count_ = 0;
  bool inHeader_ = true, ended_ = false;
  bool unended_ = false;  // the line being read is the last, without its line end
  bool sawVersion_ = false, sawStart_ = false, sawSeed_ = false, sawSwitches_ = false;
};

}  // namespace

ReplayReading readReplay(std::string_view text, std::string_view programVersion) {
  return ReplayReader(programVersion).read(text);
}

// Closes a file that finish never sealed; it has no trailer and reads as not whole.
ReplayWriter::~ReplayWriter() {
  if (file_) std::fclose(file_);
}

// The text must hold no line break: it would be counted once here but read as two lines. Count and
// CRC go on even if the write failed; the session looks at the stream's error flag.
void ReplayWriter::line(const std::string& text) {
  if (!file_) return;
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  crc_ = addLine(crc_, text);
  ++count_;
}

void ReplayWriter::header(const ReplayHeader& h) {
  line(std::string(MAGIC) + std::to_string(REPLAY_FORMAT));
  line("# version " + h.version);
  line("# start " + std::to_string(h.start));
  line("# seed " + std::to_string(h.seed));
  std::string switches = "# switches";
  for (const std::string& s : h.switches) switches += " " + escapeWord(s);
  // Written even without arguments, since the reader requires the line.
  line(switches);
  for (const ReplayDataFile& d : h.data) line("# data " + d.name + " " + shaWord(d.sha256) + " " + FROM_NAMES[d.from]);
  for (const ReplayEntry& e : h.driveC) {
    if (e.folder)
      line("# folder " + escapeWord(e.path));
    else
      line("# file " + escapeWord(e.path) + (e.bytes.empty() ? "" : " " + hexOf(e.bytes)));
  }
}

// Not for a snap: it would be counted here, while the reader leaves snaps out of the count.
void ReplayWriter::event(const ScriptEvent& e) { line(formatScriptEvent(e)); }

void ReplayWriter::read(const DriveCRead& r) {
  std::string text = "# read " + std::to_string(r.look) + " " + escapeWord(r.path) + " " + FOUND_NAMES[r.found];
  if (r.found == DriveCRead::FILE && !r.bytes.empty()) text += " " + hexOf(r.bytes);
  line(text);
}

void ReplayWriter::finish(const std::vector<DriveCWritten>& written, const ReplayExit& exit) {
  for (const DriveCWritten& w : written) line("# wrote " + escapeWord(w.path) + " " + shaWord(w.sha256));
  char check[16];
  // Always eight digits, the most the reader accepts.
  std::snprintf(check, sizeof check, "%08x", static_cast<unsigned>(exit.check));
  line("# exit " + std::string(HOW_NAMES[exit.how]) + " " + std::to_string(exit.status) + " " +
       std::to_string(exit.time) + " " + check);
  // Made after the exit line, so that it covers that too, and written past line() because it must
  // not count itself. A header of only its five fixed lines and the exit line give "# end 6" and
  // the CRC.
  char trailer[64];
  std::snprintf(trailer, sizeof trailer, "# end %lld %08x", static_cast<long long>(count_),
                static_cast<unsigned>(crc_));
  if (file_) {
    std::fputs(trailer, file_);
    std::fputc('\n', file_);
    std::fclose(file_);
    // Keeps the destructor from closing the file a second time and makes later lines do nothing.
    file_ = nullptr;
  }
}

}  // namespace host
