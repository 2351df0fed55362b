// The recordings folder: names by the UTC start, and the rotation that keeps
// the newest ones, by their headers.
#include "host/replay/recordings_folder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "host/pc/machine.h"

namespace host {

namespace {

constexpr std::string_view SUFFIX = ".replay";
// 2026-12-21T02-21-59Z-01.replay: the stamp, a dash, two digits.
constexpr std::size_t STAMP_LENGTH = 20;
constexpr std::size_t NAME_LENGTH = STAMP_LENGTH + 3 + SUFFIX.size();
// A header's start line is among its first lines.
constexpr std::size_t HEADER_LOOK = 4096;

std::string stampOf(int64_t start) {
  const std::time_t seconds = static_cast<std::time_t>(start / 1000000000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  return stamp;
}

// The start a recording's header holds; false when the file is no
// recording of the port's (not a regular file, no replay's first line, no
// start line).
bool headerStart(int folder, const char* name, int64_t& start) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char buffer[HEADER_LOOK];
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return false;
  std::string_view text(buffer, static_cast<std::size_t>(got));
  if (text.substr(0, 18) != "# quorblex replay ") return false;
  const std::size_t at = text.find("\n# start ");
  if (at == std::string_view::npos) return false;
  const char* first = text.data() + at + 9;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, start);
  return ec == std::errc() && end < last && *end == '\n';
}

// The names in the folder that recordingName makes.
std::vector<std::string> recordingsIn(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return names;
  }
  // The copy shares the folder's reading position: from the start.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir))
    if (isRecordingName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

struct Kept {
  int64_t start;
  std::string name;
};

// Removes the oldest of the port's recordings beyond keep, the one named
// fresh counted as the newest and never removed.
void rotate(int folder, const std::string& fresh, int keep) {
  std::vector<Kept> others;
  for (const std::string& name : recordingsIn(folder)) {
    int64_t start = 0;
    if (name != fresh && headerStart(folder, name.c_str(), start)) others.push_back({start, name});
  }
  std::sort(others.begin(), others.end(),
            [](const Kept& a, const Kept& b) { return std::tie(a.start, a.name) < std::tie(b.start, b.name); });
  const std::size_t room = keep > 1 ? static_cast<std::size_t>(keep - 1) : 0;
  for (std::size_t i = 0; i + room < others.size(); ++i) ::unlinkat(folder, others[i].name.c_str(), 0);
}

// The next sequence number of stamp in the folder: one past the highest
// there, so that a recording removed in between is never filled in out of
// order.
int nextSequence(int folder, const std::string& stamp) {
  int highest = 0;
  for (const std::string& name : recordingsIn(folder))
    if (name.compare(0, STAMP_LENGTH, stamp) == 0)
      highest = std::max(highest, (name[STAMP_LENGTH + 1] - '0') * 10 + (name[STAMP_LENGTH + 2] - '0'));
  return highest + 1;
}

}  // namespace

std::string recordingName(int64_t start, int sequence) {
  const char digits[3] = {static_cast<char>('0' + sequence / 10 % 10), static_cast<char>('0' + sequence % 10), 0};
  return stampOf(start) + "-" + digits + std::string(SUFFIX);
}

bool isRecordingName(const std::string& name) {
  // The stamp's pattern: digits, with '-', 'T', '-', 'Z' where they belong.
  static constexpr std::string_view PATTERN = "dddd-dd-ddTdd-dd-ddZ-dd";
  if (name.size() != NAME_LENGTH || name.compare(PATTERN.size(), SUFFIX.size(), SUFFIX) != 0) return false;
  for (std::size_t i = 0; i < PATTERN.size(); ++i)
    if (PATTERN[i] == 'd' ? (name[i] < '0' || name[i] > '9') : name[i] != PATTERN[i]) return false;
  return true;
}

std::FILE* newRecording(const std::string& folder, int64_t start, int keep, std::string& path) {
  if (!makeHostFolders(folder)) return nullptr;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return nullptr;
  const std::string stamp = stampOf(start);
  int fd = -1;
  std::string name;
  for (int sequence = nextSequence(dirFd, stamp); fd < 0 && sequence < 100; ++sequence) {
    name = recordingName(start, sequence);
    fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) rotate(dirFd, name, keep);
  ::close(dirFd);
  if (fd < 0) return nullptr;
  path = folder + "/" + name;
  return ::fdopen(fd, "w");
}

}  // namespace host
