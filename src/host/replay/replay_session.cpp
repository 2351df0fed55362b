// This run's recording or replay: opening the file, drive C's folders and
// copy, the files the game looks at and writes, the checks, and how the run
// ends.
#include "host/replay/replay_session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/data_folder.h"
#include "host/files/printable.h"
#include "host/files/safe_files.h"
#include "host/pc/host.h"
#include "host/port/host_options.h"
#include "host/replay/recordings_folder.h"
#include "host/replay/replay_file.h"
#include "host/replay/run_files.h"

namespace host {

namespace {

namespace fs = std::filesystem;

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
  // What the replay's drive C holds at each path, as far as the recording
  // has told it: a look that finds the same is not written again.
  std::map<std::string, DriveCRead> told;
};

struct Playing {
  std::string path;
  Replay replay;
  std::string copy;         // the folder of the temporary copy, locked
  int copyLock = -1;        // while this run lives
  std::string driveC;       // the copy of drive C in it
  int64_t lastRetrace = 0;  // of the replay's events
  std::size_t nextRead = 0;
  bool windowMachine = false;
};

struct Session {
  std::optional<Recording> recording;
  std::optional<Playing> playing;
  ReplayExit::How endedHow = ReplayExit::GAME;
  bool decided = false;  // the replay itself ended the run
  int64_t looks = 0;     // the game's looks at drive C
  WrittenFiles written;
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

int64_t wallClockNow() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Drive C's folders as they are now, in name order; links are not
// followed. Its files are recorded as the game looks at them.
std::vector<ReplayEntry> driveCFolders() {
  std::vector<ReplayEntry> folders;
  const fs::path root = driveCFolder();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return folders;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (fs::is_directory(it->symlink_status(ec)))
      folders.push_back({it->path().lexically_relative(root).generic_string(), true, ""});
  std::sort(folders.begin(), folders.end(), [](const ReplayEntry& a, const ReplayEntry& b) { return a.path < b.path; });
  return folders;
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

// Says once which data files come from the current folder where the data
// folder has its own: a stray word list must not go unseen.
void sayDataFromHere(const std::vector<ReplayDataFile>& data) {
  std::error_code ec;
  if (fs::equivalent(fs::current_path(ec), dataFolder(), ec)) return;
  std::string names;
  for (const ReplayDataFile& file : data)
    if (file.from == ReplayDataFile::CURRENT && fs::exists(fs::path(dataFolder()) / file.name, ec))
      names += (names.empty() ? "" : ", ") + file.name;
  if (!names.empty())
    std::fprintf(stderr, "quorblex: %s read from the current folder, not from the data folder %s\n", names.c_str(),
                 dataFolder().c_str());
}

void lookedOnDriveC(const std::string& hostPath);
void wroteOnDriveC(const std::string& hostPath);

void openRecording(const std::string& explicitPath) {
  ReplayHeader header;
  header.version = QUORBLEX_VERSION;
  header.start = wallClockNow();
  header.seed = chooseSeed();
  header.switches = gameArguments();
  header.data = findDataFiles();
  header.driveC = driveCFolders();
  std::string path = explicitPath;
  std::FILE* file = nullptr;
  if (path.empty()) {
    // One game at a time makes its file and rotates the folder, as saves
    // take turns in theirs.
    const std::string folder = replaysFolder();
    if (makeHostFolders(folder) && lockFolder(folder)) file = newRecording(folder, header.start, KEEP_REPLAYS, path);
    unlockFolder(folder);
  } else {
    file = std::fopen(path.c_str(), "w");
  }
  if (!file) {
    const std::string why = "cannot write " + (path.empty() ? replaysFolder() : path);
    if (!explicitPath.empty()) stopAtStart(2, "cannot record: " + why);
    std::fprintf(stderr, "quorblex: this run is not recorded: %s\n", why.c_str());
    return;
  }
  sayDataFromHere(header.data);
  fixSeed(header.seed);
  Recording& r = session().recording.emplace();
  r.writer = std::make_unique<ReplayWriter>(file);
  r.file = file;
  r.path = path;
  r.writer->header(header);
  keepRecordingWhole();
  watchDriveC({lookedOnDriveC, wroteOnDriveC});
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

// Ends the replay's run with a report of where it went wrong.
[[noreturn]] void replayFails(int status, const std::string& what) {
  Session& s = session();
  s.decided = true;
  std::fprintf(stderr, "quorblex: %s: %s\n", s.playing->path.c_str(), what.c_str());
  hostExit(status);
}

// The game looks at a file of drive C: a recording notes what it finds
// there when the replay's copy would not hold the same; a replay puts the
// recorded file there first.
void lookedOnDriveC(const std::string& hostPath) {
  Session& s = session();
  const std::string relative = driveCRelative(hostPath);
  if (relative.empty()) return;
  const int64_t look = ++s.looks;
  if (s.recording) {
    DriveCRead found = findOnDriveC(relative, look);
    auto told = s.recording->told.find(relative);
    const bool same = told == s.recording->told.end()
                          ? found.found == DriveCRead::NONE
                          : told->second.found == found.found && told->second.bytes == found.bytes;
    if (same) return;
    flushMouse(*s.recording);
    s.recording->writer->read(found);
    s.recording->told[relative] = std::move(found);
  }
  if (s.playing) {
    Playing& p = *s.playing;
    const std::vector<DriveCRead>& reads = p.replay.reads;
    if (p.nextRead >= reads.size() || reads[p.nextRead].look != look) return;
    const DriveCRead& read = reads[p.nextRead++];
    if (read.path != relative)
      replayFails(STATUS_OUT_OF_STEP, "out of step: the game looked for drive C's " + relative +
                                          " where the recorded run looked for " + read.path);
    if (!serveOnDriveC(read)) replayFails(2, "cannot put drive C's " + read.path + " into the replay's copy");
  }
}

void wroteOnDriveC(const std::string& hostPath) {
  Session& s = session();
  const std::string relative = driveCRelative(hostPath);
  if (relative.empty()) return;
  s.written.wrote(relative);
  // The replay's game writes the same: its copy holds it now.
  if (s.recording) s.recording->told[relative] = findOnDriveC(relative, 0);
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
  if (reading.replay.whole && !reading.replay.exit)
    stopAtStart(STATUS_OUT_OF_STEP, path + ": out of step: the recording is sealed without saying how the run ended");
  if (std::string differ = dataFilesDiffer(reading.replay.header.data, findDataFiles()); !differ.empty())
    stopAtStart(STATUS_OTHER_DATA, path + ": " + differ);

  Playing& p = session().playing.emplace();
  p.path = printable(path);  // for the messages
  p.replay = std::move(reading.replay);
  p.windowMachine = windowMachine;
  for (const ScriptEvent& e : p.replay.events) p.lastRetrace = std::max(p.lastRetrace, e.retrace);
  std::atexit(removeDriveCCopy);
  if (!makeDriveCCopy(p)) stopAtStart(2, "cannot make a copy of drive C for the replay in " + copiesFolder());
  setenv("QUORBLEX_DRIVE_C", p.driveC.c_str(), 1);
  fixSeed(p.replay.header.seed);
  watchDriveC({lookedOnDriveC, wroteOnDriveC});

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

const char* endedHowWords(ReplayExit::How how) {
  switch (how) {
    case ReplayExit::GAME: return "ended by itself";
    case ReplayExit::CLOSE: return "was closed";
    default: return "was switched off";
  }
}

// What differs between the end of this run and the recorded one, in words
// that never give the same figures twice, or "" when nothing does.
std::string endDiffers(const ReplayExit& want, const ReplayExit& have, const std::string& writtenDiffer) {
  const std::string at = "out of step at the end, retrace " + std::to_string(retraceOf(have.time)) + ": ";
  if (have.how != want.how)
    return at + "this run " + endedHowWords(have.how) + "; the recorded run " + endedHowWords(want.how) +
           " at retrace " + std::to_string(retraceOf(want.time));
  if (retraceOf(have.time) != retraceOf(want.time))
    return at + "the recorded run ended at retrace " + std::to_string(retraceOf(want.time));
  if (have.time != want.time) {
    const Nanos d = have.time - want.time;
    return at + "this run ended " + std::to_string(d > 0 ? d : -d) + " ns " + (d > 0 ? "later" : "earlier") +
           " than the recorded run";
  }
  if (want.how != ReplayExit::END && have.status != want.status)
    return at + "this run ended with status " + std::to_string(have.status) + ", the recorded run with status " +
           std::to_string(want.status);
  if (want.how == ReplayExit::END && want.status < 128)
    return at + "the recorded status " + std::to_string(want.status) + " is no machine's switched off";
  if (have.check != want.check) return at + "the display or the sound differ from the recording's";
  if (!writtenDiffer.empty()) return at + writtenDiffer;
  return "";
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

Nanos replayQuietEnd() {
  const Session& s = session();
  if (!s.playing || !s.playing->replay.exit) return -1;
  const ReplayExit& exit = *s.playing->replay.exit;
  return exit.how == ReplayExit::END && exit.status == STATUS_QUIET ? exit.time : -1;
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
      check.check = displayAndSoundCheck();
      s.recording->writer->event(check);
    }
    keepRecordingWhole();
  }
  if (!s.playing) return;
  const Replay& replay = s.playing->replay;
  // A quiet switch-off came in the middle of a wait that had passed later
  // retrace starts; the machine ends the replay at its time.
  if (replay.exit && retraceStart(n) > replay.exit->time && replayQuietEnd() < 0)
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
      if (displayAndSoundCheck() != e.check) {
        Session& s = session();
        const std::string what = "out of step at retrace " + std::to_string(e.retrace) +
                                 ": the display or the sound differ from the recording";
        if (s.playing) replayFails(STATUS_OUT_OF_STEP, what);
        std::fprintf(stderr, "quorblex: the key script went %s\n", what.c_str());
        hostExit(STATUS_OUT_OF_STEP);
      }
      return true;
    case ScriptEvent::CLOSE: endRun(e.kind, e.retrace, 0);
    case ScriptEvent::END: endRun(e.kind, e.retrace, STATUS_SWITCHED_OFF);
    default: return false;
  }
}

void endRun(ScriptEvent::Kind how, int64_t n, int status) {
  Session& s = session();
  s.endedHow = how == ScriptEvent::CLOSE ? ReplayExit::CLOSE : ReplayExit::END;
  if (s.recording) {
    flushMouse(*s.recording);
    ScriptEvent e;
    e.retrace = n;
    e.kind = how;
    s.recording->writer->event(e);
    keepRecordingWhole();
  }
  hostExit(status);
}

void replayStopped(const char* by, int64_t n) {
  Session& s = session();
  s.decided = true;
  std::fprintf(stderr, "quorblex: %s: stopped by %s at retrace %lld, before the recorded end\n",
               s.playing ? s.playing->path.c_str() : "the replay", by, static_cast<long long>(n));
  hostExit(STATUS_STOPPED);
}

int finishReplays(int status, Nanos clock) {
  Session& s = session();
  keepRecordingWhole();
  const ReplayExit ended{s.endedHow, status, clock, displayAndSoundCheck()};
  if (s.recording) {
    flushMouse(*s.recording);
    s.recording->writer->finish(s.written.list(), ended);
    s.recording.reset();
  }
  if (!s.playing) return status;
  Playing& p = *s.playing;
  if (!s.decided) {
    // However the run ended: as the recorded run did, at the same moment,
    // showing and playing the same, leaving the same files?
    if (!p.replay.whole || !p.replay.exit) {
      std::fprintf(stderr, "quorblex: %s: truncated: the run ended at retrace %lld, after the recording stops\n",
                   p.path.c_str(), static_cast<long long>(retraceOf(clock)));
      status = STATUS_TRUNCATED;
    } else if (std::string differ =
                   endDiffers(*p.replay.exit, ended, writtenFilesDiffer(p.replay.written, s.written.list()));
               !differ.empty()) {
      std::fprintf(stderr, "quorblex: %s: %s\n", p.path.c_str(), differ.c_str());
      status = STATUS_OUT_OF_STEP;
    } else if (p.replay.exit->how == ReplayExit::END) {
      status = p.replay.exit->status;  // switched off as the recorded run was: 143 for SIGTERM, say
    }
  }
  copyDriveCToCapture(p);
  removeDriveCCopy();
  return status;
}

}  // namespace host
