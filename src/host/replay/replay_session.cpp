// This run's recording or replay: opening the file, drive C's snapshot and
// copy, the checks, and how the run ends.
#include "host/replay/replay_session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/printable.h"
#include "host/files/safe_files.h"
#include "host/pc/host.h"
#include "host/port/host_options.h"
#include "host/replay/replay_file.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Drive C larger than this is not copied into a recording.
constexpr std::uintmax_t DRIVE_C_LIMIT = 16 << 20;
// A replay larger than this is not read.
constexpr std::uintmax_t REPLAY_LIMIT = 256 << 20;

struct Recording {
  std::unique_ptr<ReplayWriter> writer;
  std::FILE* file = nullptr;  // the writer's, to see a write fail
  std::string path;
  // Mouse events of one retrace: only the last one counts, and one that
  // changes nothing is left out.
  std::optional<ScriptEvent> pendingMouse;
  ScriptEvent mouseWritten;  // the pointer starts at (0, 0), no button down
};

struct Playing {
  std::string path;
  Replay replay;
  std::string copy;         // the folder of the temporary copy, locked
  int copyLock = -1;        // while this run lives
  std::string driveC;       // the copy of drive C in it
  int64_t lastRetrace = 0;  // of the replay's events
  bool windowMachine = false;
};

struct Session {
  std::optional<Recording> recording;
  std::optional<Playing> playing;
  ReplayExit::How endedHow = ReplayExit::GAME;
  bool decided = false;  // the replay itself ended the run
};

Session& session() {
  static Session s;
  return s;
}

[[noreturn]] void stopAtStart(int status, const std::string& message) {
  std::fprintf(stderr, "quorblex: %s\n", printable(message).c_str());
  std::exit(status);
}

std::string replaysFolder() { return xdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/quorblex/replays"; }

// Drive C's folders and files as they are now, in name order; symbolic links
// are not followed. False when it is too large to record or a file of it
// cannot be read.
bool snapshotDriveC(std::vector<ReplayEntry>& entries) {
  const fs::path root = driveCFolder();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return true;
  std::uintmax_t total = 0;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    ReplayEntry entry;
    entry.path = it->path().lexically_relative(root).generic_string();
    if (fs::is_directory(st)) {
      entry.folder = true;
    } else if (fs::is_regular_file(st)) {
      // Each file's size is checked against what is left of the limit
      // before it is read.
      std::vector<char> bytes;
      if (readRegularFile(it->path(), bytes, DRIVE_C_LIMIT - total) != 0) return false;
      entry.bytes.assign(bytes.begin(), bytes.end());
      total += entry.bytes.size();
    } else {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const ReplayEntry& a, const ReplayEntry& b) { return a.path < b.path; });
  return true;
}

// A new file in the replays folder named by the local time, made afresh
// (never through a link), and the oldest ones beyond KEEP_REPLAYS removed.
std::FILE* newReplayFile(std::string& path) {
  const std::string folder = replaysFolder();
  if (!makeHostFolders(folder)) return nullptr;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  int fd = -1;
  for (int n = 1; fd < 0 && n < 100; ++n) {
    path = folder + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".replay";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  std::vector<fs::path> replays;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".replay" && fs::is_regular_file(it->symlink_status(ec)))
      replays.push_back(it->path());
  std::sort(replays.begin(), replays.end());
  for (std::size_t i = 0; i + KEEP_REPLAYS < replays.size(); ++i) fs::remove(replays[i], ec);
  return ::fdopen(fd, "w");
}

// A recording the disk (or the file-size limit) cut off is no recording: it
// is said in one line and removed, and the run goes on unrecorded.
void keepRecordingWhole() {
  auto& r = session().recording;
  if (!r || !std::ferror(r->file)) return;
  const int err = errno;
  std::fprintf(stderr, "quorblex: this run is not recorded: cannot write %s: %s\n", printable(r->path).c_str(),
               std::strerror(err));
  r->writer.reset();
  std::remove(r->path.c_str());
  r.reset();
}

void openRecording(const std::string& explicitPath) {
  ReplayHeader header;
  header.version = QUORBLEX_VERSION;
  header.seed = chooseSeed();
  header.switches = gameArguments();
  const bool whole = snapshotDriveC(header.driveC);
  std::string path = explicitPath;
  std::FILE* file = nullptr;
  if (whole && path.empty()) {
    // One game at a time makes its file and rotates the folder, as saves
    // take turns in theirs.
    const std::string folder = replaysFolder();
    if (makeHostFolders(folder) && lockFolder(folder)) file = newReplayFile(path);
    unlockFolder(folder);
  } else if (whole) {
    file = std::fopen(path.c_str(), "w");
  }
  if (!file) {
    const std::string why = whole ? "cannot write " + (path.empty() ? replaysFolder() : path)
                                  : "drive C is too large or holds a file that cannot be read";
    if (!explicitPath.empty()) stopAtStart(2, "cannot record: " + why);
    std::fprintf(stderr, "quorblex: this run is not recorded: %s\n", why.c_str());
    return;
  }
  fixSeed(header.seed);
  Recording& r = session().recording.emplace();
  r.writer = std::make_unique<ReplayWriter>(file);
  r.file = file;
  r.path = path;
  r.writer->header(header);
  keepRecordingWhole();
}

void flushMouse(Recording& r) {
  if (!r.pendingMouse) return;
  const ScriptEvent& e = *r.pendingMouse;
  if (e.x != r.mouseWritten.x || e.y != r.mouseWritten.y || e.buttons != r.mouseWritten.buttons) {
    r.writer->event(e);
    r.mouseWritten = e;
  }
  r.pendingMouse.reset();
}

// The replays' copies of drive C: a folder of the port's own under
// $XDG_RUNTIME_DIR (else the state folder), in which each replay makes
// COPY_PREFIX + six letters, locked (flock) while its run lives.
constexpr char COPY_PREFIX[] = "replay-drive-c-";

std::string copiesFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return (runtime && *runtime == '/' ? std::string(runtime) : xdgBaseFolder("XDG_STATE_HOME", ".local/state")) +
         "/quorblex";
}

bool isCopyName(const std::string& name) {
  const std::size_t n = sizeof COPY_PREFIX - 1;
  if (name.size() != n + 6 || name.compare(0, n, COPY_PREFIX) != 0) return false;
  return std::all_of(name.begin() + n, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Copies a killed run left behind: only folders of the copies' pattern, the
// player's own, whose lock is free; never through a link.
void removeStaleCopies() {
  const std::string folder = copiesFolder();
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isCopyName(name) || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    std::error_code removing;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(it->path(), removing);
    ::close(fd);
  }
}

// Drive C as the recording found it, in a new locked folder of its own.
bool makeDriveCCopy(Playing& p) {
  const std::string folder = copiesFolder();
  if (!makeHostFolders(folder)) return false;
  std::string pattern = folder + "/" + COPY_PREFIX + "XXXXXX";
  if (!::mkdtemp(pattern.data())) return false;
  p.copy = pattern;
  p.copyLock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (p.copyLock >= 0) ::flock(p.copyLock, LOCK_EX | LOCK_NB);
  const fs::path root = fs::path(pattern) / "drive_c";
  std::error_code ec;
  fs::create_directory(root, ec);
  for (const ReplayEntry& e : p.replay.header.driveC) {
    if (ec) break;
    const fs::path path = root / e.path;
    fs::create_directories(e.folder ? path : path.parent_path(), ec);
    if (ec || e.folder) continue;
    std::ofstream out(path, std::ios::binary);
    out.write(e.bytes.data(), static_cast<std::streamsize>(e.bytes.size()));
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  p.driveC = root.string();
  return !ec;
}

void removeDriveCCopy() {
  Session& s = session();
  if (!s.playing || s.playing->copy.empty()) return;
  std::error_code ec;
  fs::remove_all(s.playing->copy, ec);
  if (s.playing->copyLock >= 0) ::close(s.playing->copyLock);
  s.playing->copyLock = -1;
  s.playing->copy.clear();
  s.playing->driveC.clear();
}

void startReplay(const std::string& path, int& argc, char**& argv, bool windowMachine) {
  // Never waits: a named pipe or a device is refused at once, and the size
  // is checked before anything is read.
  std::vector<char> bytes;
  if (const int err = readRegularFile(path, bytes, REPLAY_LIMIT))
    stopAtStart(2, "cannot read the replay " + path + ": " +
                       (err == EINVAL  ? "not a regular file"
                        : err == EFBIG ? "too large"
                                       : std::strerror(err)));
  ReplayReading reading = readReplay(std::string_view(bytes.data(), bytes.size()), QUORBLEX_VERSION);
  if (reading.problem == ReplayProblem::OTHER_VERSION) stopAtStart(STATUS_OTHER_VERSION, path + ": " + reading.message);
  if (reading.problem == ReplayProblem::DAMAGED) stopAtStart(STATUS_DAMAGED, path + ": " + reading.message);

  Playing& p = session().playing.emplace();
  p.path = printable(path);  // for the messages
  p.replay = std::move(reading.replay);
  p.windowMachine = windowMachine;
  for (const ScriptEvent& e : p.replay.events) p.lastRetrace = std::max(p.lastRetrace, e.retrace);
  std::atexit(removeDriveCCopy);
  if (!makeDriveCCopy(p)) stopAtStart(2, "cannot make a copy of drive C for the replay in " + copiesFolder());
  setenv("QUORBLEX_DRIVE_C", p.driveC.c_str(), 1);
  fixSeed(p.replay.header.seed);

  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  args.assign(1, argc > 0 && argv ? argv[0] : "quorblex");
  args.insert(args.end(), p.replay.header.switches.begin(), p.replay.header.switches.end());
  pointers.clear();
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(args.size());
  argv = pointers.data();
}

// Ends the replay's run with a report of where it went wrong.
[[noreturn]] void replayFails(int status, const std::string& what) {
  Session& s = session();
  s.decided = true;
  std::fprintf(stderr, "quorblex: %s: %s\n", printable(s.playing->path).c_str(), what.c_str());
  hostExit(status);
}

// The last retrace start at or before t.
int64_t retraceOf(Nanos t) { return nextRetraceAfter(t) - 1; }

void copyDriveCToCapture(const Playing& p) {
  const char* capture = std::getenv("QUORBLEX_CAPTURE");
  if (p.windowMachine || !capture || !*capture) return;
  std::error_code ec;
  const fs::path target = fs::path(capture) / "drive_c";
  fs::remove_all(target, ec);
  fs::copy(p.driveC, target, fs::copy_options::recursive, ec);
  if (ec) std::fprintf(stderr, "quorblex: could not copy drive C to %s\n", target.c_str());
}

}  // namespace

void startReplays(int& argc, char**& argv, bool windowMachine) {
  removeStaleCopies();
  if (auto replay = hostOption("replay")) startReplay(*replay, argc, argv, windowMachine);
}

void startRecording(bool windowMachine) {
  if (replaying() || hostOption("no-record")) return;
  if (auto record = hostOption("record")) {
    if (record->empty()) stopAtStart(2, "--record needs a file name");
    return openRecording(*record);
  }
  if (windowMachine) openRecording("");
}

bool replaying() { return session().playing.has_value(); }

void discardReplayCopy() { removeDriveCCopy(); }

std::vector<ScriptEvent> takeReplayEvents() {
  Session& s = session();
  if (!s.playing) return {};
  std::vector<ScriptEvent> events = std::move(s.playing->replay.events);
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.retrace < b.retrace; });
  return events;
}

void recordInput(const ScriptEvent& e) {
  auto& r = session().recording;
  if (!r) return;
  if (e.kind == ScriptEvent::MOUSE) {
    if (r->pendingMouse && r->pendingMouse->retrace != e.retrace) flushMouse(*r);
    r->pendingMouse = e;
    return;
  }
  flushMouse(*r);
  r->writer->event(e);
  keepRecordingWhole();
}

void retracePassed(int64_t n) {
  Session& s = session();
  if (s.recording) {
    flushMouse(*s.recording);
    if (n % CHECK_EVERY == 0) {
      ScriptEvent check;
      check.retrace = n;
      check.kind = ScriptEvent::CHECK;
      check.check = displayAndToneCheck();
      s.recording->writer->event(check);
    }
    keepRecordingWhole();
  }
  if (!s.playing) return;
  const Replay& replay = s.playing->replay;
  if (replay.exit && replay.exit->how == ReplayExit::GAME && retraceStart(n) > replay.exit->time)
    replayFails(STATUS_OUT_OF_STEP, "out of step at retrace " + std::to_string(n) +
                                        ": the recorded run ended at retrace " +
                                        std::to_string(retraceOf(replay.exit->time)) + ", this one goes on");
  if (!replay.whole && n > s.playing->lastRetrace)
    replayFails(STATUS_TRUNCATED, "truncated: replayed to retrace " + std::to_string(s.playing->lastRetrace) +
                                      ", where the recording stops");
}

bool applyControl(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::CHECK:
      if (displayAndToneCheck() != e.check) {
        Session& s = session();
        const std::string what = "out of step at retrace " + std::to_string(e.retrace) +
                                 ": the display or the tones differ from the recording";
        if (s.playing) replayFails(STATUS_OUT_OF_STEP, what);
        std::fprintf(stderr, "quorblex: the key script went %s\n", what.c_str());
        hostExit(STATUS_OUT_OF_STEP);
      }
      return true;
    case ScriptEvent::CLOSE: endedBy(e.kind, e.retrace); hostExit(0);
    case ScriptEvent::END: endedBy(e.kind, e.retrace); hostExit(250);
    default: return false;
  }
}

void endedBy(ScriptEvent::Kind how, int64_t n) {
  Session& s = session();
  s.endedHow = how == ScriptEvent::CLOSE ? ReplayExit::CLOSE : ReplayExit::END;
  if (!s.recording) return;
  flushMouse(*s.recording);
  ScriptEvent e;
  e.retrace = n;
  e.kind = how;
  s.recording->writer->event(e);
  keepRecordingWhole();
}

void replayStopped() { session().decided = true; }

int finishReplays(int status, Nanos clock) {
  Session& s = session();
  keepRecordingWhole();
  if (s.recording) {
    flushMouse(*s.recording);
    s.recording->writer->finish(ReplayExit{s.endedHow, status, clock});
    s.recording.reset();
  }
  if (!s.playing) return status;
  Playing& p = *s.playing;
  if (!s.decided && s.endedHow == ReplayExit::GAME) {
    // The game ended by itself: as the recorded run did, at the same moment?
    const std::optional<ReplayExit>& want = p.replay.exit;
    if (!p.replay.whole) {
      std::fprintf(stderr, "quorblex: %s: truncated: the game ended at retrace %lld, after the recording stops\n",
                   p.path.c_str(), static_cast<long long>(retraceOf(clock)));
      status = STATUS_TRUNCATED;
    } else if (!want || want->how != ReplayExit::GAME || want->status != status || want->time != clock) {
      std::string recorded = !want ? "has no end"
                             : want->how != ReplayExit::GAME
                                 ? "was ended from outside"
                                 : "ended at retrace " + std::to_string(retraceOf(want->time)) + " with status " +
                                       std::to_string(want->status);
      std::fprintf(stderr,
                   "quorblex: %s: out of step: the game ended at retrace %lld with status %d; the recorded run %s\n",
                   p.path.c_str(), static_cast<long long>(retraceOf(clock)), status, recorded.c_str());
      status = STATUS_OUT_OF_STEP;
    }
  }
  copyDriveCToCapture(p);
  removeDriveCCopy();
  return status;
}

}  // namespace host
