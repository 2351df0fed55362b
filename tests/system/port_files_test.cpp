// The port's own files and waits under attack: another game's (or another
// user's) lock on drive C, switch-off signals, planted links, named pipes,
// the file-size limit, and the replays' copies of drive C.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "scoring_walk.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both what the tests put in place to skip the sound question and what the game is expected to
// write when it is answered with 0.
const std::string SOUND_OFF = "sound=\r\noff\r\n";
constexpr uid_t NOBODY = 65534;

// A folder that does not exist gives an empty list too, because the error goes into ec instead of
// being thrown. Sorting is needed for comparisons, as directory order is unspecified.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts newlines, so a last line without one is not counted.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The first start's settings save: asked, answered, written.
RunOptions firstStart(const fs::path& drive) {
  // Settings are reset because runGame would otherwise write the file itself and the question
  // would not come up. A start that gets through its save ends with status 250.
  RunOptions o;
  o.driveC = drive;
  o.settings.reset();
  o.script = "at 1 key 0\nat 60 end\n";
  return o;
}

// Holds the folder lock the game's saves take, from this process.
struct HeldLock {
  // A flock belongs to the open file, not to the process, so it also blocks a game that opens the
  // folder anew, and this process gives it up by closing the descriptor.
  int fd;
  explicit HeldLock(const fs::path& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  }
  ~HeldLock() { ::close(fd); }
};

// Holds it from a process of another user (setpriv), who may read the folder.
struct OtherUsersLock {
  // The child becomes setpriv, then flock, which keeps the lock while sleep runs; --close keeps
  // sleep from inheriting it. The 60 seconds outlast the 20 the test allows the game, and end the
  // lock by themselves if the destructor is never reached.
  pid_t pid = -1;
  explicit OtherUsersLock(const fs::path& folder) {
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);  // one group, ended as one
      ::execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "flock", "--close",
               folder.c_str(), "sleep", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Until it holds the lock.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Getting the lock here means the child does not have it yet, so it is handed back and tried
    // again, for about 5 seconds at most (500 times 10 ms).
    for (int i = 0; i < 500 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; ++i) {
      ::flock(fd, LOCK_UN);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  }
  // The negative id signals the whole group, flock and its sleep alike; waitpid then reaps the
  // direct child.
  ~OtherUsersLock() {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// Gives each test a folder named after it, in which it lays out its own drives. gameFolder must
// match the path where runGame writes the settings, since the tests prepare and inspect files
// there.
class PortFiles : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        freshScratchFolder(std::string("port-files-") + testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path gameFolder(const fs::path& drive) const { return drive / "zentrova" / "quorblex"; }
  fs::path base_;
};

TEST_F(PortFiles, ALockHeldElsewhereIsWaitedForABoundedTimeThenTheSaveStops) {
  // Taking on another user's id needs root, so without it just the lock of this process is tried.
  const bool asRoot = ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0;
  // Runs on two threads at once, as each attempt waits out the lock for seconds; the drive names
  // "other" and "same" keep them apart.
  auto attempt = [&](bool otherUser) {
    const fs::path drive = base_ / (otherUser ? "other" : "same");
    fs::create_directories(gameFolder(drive));
    // The other user's flock opens the folder by its path, so each level must let others in,
    // whatever the umask made of it.
    fs::permissions(drive, fs::perms(0755));
    fs::permissions(drive / "zentrova", fs::perms(0755));
    fs::permissions(gameFolder(drive), fs::perms(0755));  // as older versions made them
    std::unique_ptr<HeldLock> mine;
    std::unique_ptr<OtherUsersLock> theirs;
    if (otherUser)
      theirs = std::make_unique<OtherUsersLock>(gameFolder(drive));
    else
      mine = std::make_unique<HeldLock>(gameFolder(drive));
    // The clock starts once the lock is held, so the lower bound below measures the game's wait
    // and not the locker's start. The upper bound leaves room for a slow machine.
    const auto start = Clock::now();
    const GameRun g = runGame(firstStart(drive));
    const double waited = secondsSince(start);
    const std::string label = otherUser ? "another user's lock" : "another game's lock";
    EXPECT_EQ(g.status, 5) << label << g.err;
    EXPECT_EQ(g.err, "Runtime error 005 at loadSettings creating quorblex.cfg.\n") << label;
    EXPECT_GE(waited, 4.5) << label << ": waited for the lock";
    EXPECT_LT(waited, 20.0) << label << ": but not for ever";
    EXPECT_TRUE(namesIn(gameFolder(drive)).empty()) << label << ": nothing written";
    // With the lock gone, the same drive must take the save, which shows that the failed try left
    // nothing in the way.
    mine.reset();
    theirs.reset();
    const GameRun next = runGame(firstStart(drive));
    EXPECT_EQ(next.status, 250) << label << next.err;
    EXPECT_EQ(readFile(gameFolder(drive) / "quorblex.cfg"), SOUND_OFF) << label;
  };
  auto same = std::async(std::launch::async, attempt, false);
  if (asRoot) attempt(true);
  same.get();
}

TEST_F(PortFiles, ASwitchOffSignalEndsTheWaitForALockAtOnce) {
  struct Case {
    int signal;
    const char* name;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  std::vector<std::future<void>> runs;
  for (const Case& c : cases)
    runs.push_back(std::async(std::launch::async, [&, c] {
      const fs::path drive = base_ / c.name;
      fs::create_directories(gameFolder(drive));
      const HeldLock held(gameFolder(drive));
      RunOptions o = firstStart(drive);
      o.whileRunning = [&](pid_t pid) {
        // Gives the game time to reach its wait for the lock. The test above expects that wait to
        // last 4.5 seconds or more, so an end within 4 seconds comes from the signal sent at 1.5.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(pid, c.signal);
      };
      const auto start = Clock::now();
      const GameRun g = runGame(o);
      // runGame reports 143 both for a program killed by SIGTERM and for one that exits with 143
      // itself. The single exit event checked below tells them apart: the game ended by its own
      // path.
      EXPECT_EQ(g.status, 128 + c.signal) << c.name << g.err;
      EXPECT_LT(secondsSince(start), 4.0) << c.name << ": ended before the lock's bound";
      EXPECT_TRUE(namesIn(gameFolder(drive)).empty()) << c.name;
      EXPECT_EQ(g.eventsStartingWith("exit").size(), 1u) << c.name << g.eventLog();
    }));
  for (auto& r : runs) r.get();
}

TEST_F(PortFiles, FoldersTheGameMakesAreThePlayersAloneAndOldOnesStayAsTheyAre) {
  // None of these folders exists yet, and with settings reset runGame makes none of them, so the
  // modes checked are those the program chose.
  const fs::path fresh = base_ / "fresh" / "drive_c";
  ASSERT_EQ(runGame(firstStart(fresh)).status, 250);
  for (const fs::path& folder : {fresh, fresh / "zentrova", gameFolder(fresh)})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0700)) << folder;
  const fs::path old = base_ / "old";
  fs::create_directories(gameFolder(old));
  // Set outright, so that the umask of the test's process has no say in the mode compared
  // afterwards.
  fs::permissions(gameFolder(old), fs::perms(0755));
  ASSERT_EQ(runGame(firstStart(old)).status, 250);
  EXPECT_EQ(fs::status(gameFolder(old)).permissions() & fs::perms::all, fs::perms(0755));
}

// A link planted by another user at the table's or the settings' name is
// a file that cannot be opened: the save stops and the link stays.
TEST_F(PortFiles, ALinkOfAnotherUserOnDriveCIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  struct Case {
    const char* name;
    const char* script;
    int status;
    const char* report;
  };
  // The table is reached only by a game that scores, so the walk supplies a seed and a retrace
  // that belong together.
  const ScoringWalk walk = scoringWalk();
  ASSERT_GT(walk.retrace, 0) << "the walk never scored";
  const Case cases[] = {
      {"quorblex.top", "", 100, "Runtime error 100 at enterHighScore: open table.\n"},
      {"quorblex.cfg", "at 1 key 0\nat 60 end\n", 5, "Runtime error 005 at loadSettings creating quorblex.cfg.\n"}};
  for (const Case& c : cases) {
    const fs::path drive = base_ / c.name;
    fs::create_directories(gameFolder(drive));
    // In the table's case the settings must exist, or the sound question would come first. In the
    // settings' case the link itself takes that name.
    if (std::string(c.name) != "quorblex.cfg") std::ofstream(gameFolder(drive) / "quorblex.cfg") << SOUND_OFF;
    const fs::path secret = base_ / (std::string("secret-") + c.name);
    std::ofstream(secret) << "the player's own\n";
    // The program runs as root here, so this mode would not keep it out of the target; the refusal
    // has to come from the link. Contents and mode are both compared at the end.
    fs::permissions(secret, fs::perms(0600));
    fs::create_symlink(secret, gameFolder(drive) / c.name);
    // lchown changes the link itself, where chown would follow it and give away the target.
    ASSERT_EQ(::lchown((gameFolder(drive) / c.name).c_str(), NOBODY, NOBODY), 0);
    RunOptions o;
    o.driveC = drive;
    // Left at its default, runGame would write the settings through the planted link and change
    // the target before the program even starts.
    o.settings.reset();
    o.script = c.script;
    if (std::string(c.name) == "quorblex.top") {
      // A game that scores and enters its name: the table is read for the merge.
      o.args = {"-f"};
      o.seed = walk.seed;
      o.script = quitAndEnterName(walk.retrace);
    }
    const GameRun g = runGame(o);
    EXPECT_EQ(g.status, c.status) << c.name << g.err;
    EXPECT_EQ(g.err, c.report) << c.name;
    EXPECT_TRUE(fs::is_symlink(gameFolder(drive) / c.name)) << c.name << ": the link stays";
    EXPECT_EQ(readFile(secret), "the player's own\n") << c.name;
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms(0600)) << c.name;
  }
}

// Making a recording that the run's file-size limit cuts off.
TEST_F(PortFiles, ARecordingPastTheFileSizeLimitIsSaidInOneLineAndTheGameGoesOn) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
  const fs::path wrapper = base_ / "limited.sh";
  // The limit counts for each file the program writes, not for their sum. exec keeps the process
  // id, so runGame still waits for the program itself, and "$@" passes the arguments on unsplit.
  std::ofstream(wrapper) << "#!/bin/sh\nexec prlimit --fsize=4096 " << QUORBLEX_BINARY << " \"$@\"\n";
  fs::permissions(wrapper, fs::perms(0755));
  const fs::path drive = base_ / "drive";
  fs::create_directories(gameFolder(drive));
  // The game reads its settings at the start, and the recording takes the
  // file in as read: 6000 bytes of hex.
  std::ofstream(gameFolder(drive) / "quorblex.cfg") << SOUND_OFF << std::string(3000, 'b');
  RunOptions o;
  o.driveC = drive;
  // Keeps the long settings file made above: its 3000 letters alone become 6000 hex digits, past
  // the 4096 bytes allowed.
  o.settings.reset();
  o.program = wrapper;
  o.args = {"--record", (base_ / "run.replay").string()};
  o.script = "at 300 end\n";
  const GameRun g = runGame(o);
  // Writing past the limit raises SIGXFSZ, which ends a process by default, so a status of 250
  // also shows that the signal did not kill the game.
  EXPECT_EQ(g.status, 250) << "the game went on" << g.err;
  EXPECT_EQ(lines(g.err), 1) << g.err;
  EXPECT_NE(g.err.find("not recorded"), std::string::npos) << g.err;
  EXPECT_FALSE(fs::exists(base_ / "run.replay")) << "the cut-off recording is removed";
}

// Adds a private runtime folder, so that copies of drive C can be watched without touching the
// real one of the user. copies_ is only named here, not made: the first test checks that the
// program makes it.
class ReplayCopies : public PortFiles {
 protected:
  void SetUp() override {
    PortFiles::SetUp();
    runtime_ = base_ / "runtime";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms(0700));
    copies_ = runtime_ / "quorblex";
  }
  // A recording of a run on the virtual machine, ended at retrace end.
  fs::path record(int end) {
    // The end is part of the name, so that one test can hold a short and a long recording. It must
    // come after retrace 410, the last key of START_GAME.
    const fs::path file = base_ / ("run" + std::to_string(end) + ".replay");
    RunOptions o;
    o.args = {"--record", file.string()};
    o.script = std::string(START_GAME) + "at " + std::to_string(end) + " end\n";
    EXPECT_EQ(runGame(o).status, 250);
    return file;
  }
  // No settings and no keys are supplied, so what is played has to come from the recording.
  RunOptions replay(const fs::path& file) {
    RunOptions o;
    o.args = {"--replay", file.string()};
    o.settings.reset();
    o.script = "";
    o.env = {{"XDG_RUNTIME_DIR", runtime_.string()}};
    return o;
  }
  fs::path runtime_, copies_;
};

TEST_F(ReplayCopies, ACopyIsMadeInTheRuntimeFolderAndGoneAfterEveryEnd) {
  const fs::path file = record(600);
  const GameRun played = runGame(replay(file));
  EXPECT_EQ(played.status, 250) << played.err;
  // Checked before the listing, which would be empty for a missing folder as well.
  EXPECT_TRUE(fs::is_directory(copies_)) << "made under $XDG_RUNTIME_DIR";
  EXPECT_TRUE(namesIn(copies_).empty()) << "removed at the end";

  // A window that cannot open ends the run without the exit handlers.
  RunOptions windowless = replay(file);
  // Replaces the "virtual" that runGame sets; without either display variable no window can open.
  windowless.env["QUORBLEX_MACHINE"] = "window";
  windowless.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  const GameRun refused = runGame(windowless);
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_TRUE(namesIn(copies_).empty()) << "removed when no window opens";

  // Switch-off signals in the middle of the replay.
  const fs::path longer = record(60000);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    RunOptions o = replay(longer);
    o.whileRunning = [&](pid_t pid) {
      // Waits for the copy to appear, about 2 seconds at most, because a signal sent earlier would
      // find nothing to remove.
      for (int i = 0; i < 2000 && namesIn(copies_).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::kill(pid, signal);
    };
    const GameRun g = runGame(o);
    EXPECT_EQ(g.status, 249) << signal << ": a replay a signal stops before its end says so" << g.err;
    EXPECT_NE(g.err.find("stopped by a signal"), std::string::npos) << g.err;
    EXPECT_TRUE(namesIn(copies_).empty()) << "removed after signal " << signal;
  }
}

TEST_F(ReplayCopies, CopiesAKilledRunLeftAreRemovedByTheNextStartAndNothingElse) {
  fs::create_directories(copies_);
  const auto copyFolder = [&](const char* name) {
    fs::create_directories(copies_ / name / "drive_c");
    std::ofstream(copies_ / name / "drive_c" / "file") << "x";
  };
  copyFolder("replay-drive-c-Dead01");  // nobody's lock: a killed run's
  copyFolder("replay-drive-c-Live01");  // a replay that runs meanwhile
  // The lock is what sets this folder apart from Dead01, which has the same form of name and
  // contents. It is held until the listing has been compared.
  const int live = ::open((copies_ / "replay-drive-c-Live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  copyFolder("replay-drive-c-toolong");  // not the pattern
  copyFolder("mine");
  const fs::path elsewhere = base_ / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "keep") << "x";
  // The name fits the pattern and nobody holds a lock on it, so being a link is what must save it
  // and the folder behind it.
  fs::create_directory_symlink(elsewhere, copies_ / "replay-drive-c-Link01");

  RunOptions o;
  // A plain run, not a replay: clearing old copies is expected of any start.
  o.script = "at 10 end\n";
  o.env = {{"XDG_RUNTIME_DIR", runtime_.string()}};
  ASSERT_EQ(runGame(o).status, 250);
  EXPECT_EQ(namesIn(copies_), (std::vector<std::string>{"mine", "replay-drive-c-Link01", "replay-drive-c-Live01",
                                                        "replay-drive-c-toolong"}));
  EXPECT_TRUE(fs::exists(elsewhere / "keep")) << "never through a link";
  ::close(live);
}

TEST_F(ReplayCopies, AReplayThatIsNoRegularFileIsRefusedInOneLineWithoutWaiting) {
  // Opening a named pipe for reading normally blocks until a writer comes, and none does here. A
  // program that waited would hang until runGame's five-minute limit, far past the 5 seconds
  // allowed.
  const fs::path pipe = base_ / "pipe.replay";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(base_ / "folder.replay");
  for (const fs::path& file : {pipe, base_ / "folder.replay"}) {
    const auto start = Clock::now();
    const GameRun g = runGame(replay(file));
    EXPECT_EQ(g.status, 2) << file;
    EXPECT_EQ(lines(g.err), 1) << g.err;
    EXPECT_NE(g.err.find("cannot read the replay"), std::string::npos) << g.err;
    EXPECT_LT(secondsSince(start), 5.0) << file;
  }
}

}  // namespace
