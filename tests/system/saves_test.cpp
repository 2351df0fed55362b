// What the player saved survives everything the host can do to a save: a
// failure or a stop at every write, sync, close and rename on drive C, kills
// at random moments, games saving at the same time, and odd files in place
// of the data. The faults come from a shim preloaded into the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <map>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "scoring_walk.h"
#include "temp_dir.h"

namespace {

const std::string SOUND_OFF = "sound=\r\noff\r\n";

std::string record(const std::string& name, int16_t score, char filler = 0) {
  std::string r(1, static_cast<char>(name.size()));
  for (std::size_t i = 0; i < 8; ++i) r += i < name.size() ? name[i] : filler;
  r += static_cast<char>(static_cast<uint16_t>(score) & 0xFF);
  r += static_cast<char>(static_cast<uint16_t>(score) >> 8);
  return r;
}

const std::string OLD_TABLE = record("ZED", 1000, 'q') + record("LOW", 5, 'q') + record("OLD", 5);

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The files in the game's folder on drive C, by name.
std::vector<std::string> folderFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The environment that loads the fault shim into the program.
std::map<std::string, std::string> shimEnv(const fs::path& drive) {
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  return {{"LD_PRELOAD", QUORBLEX_FAULT_SHIM},
          {"QUORBLEX_FAULT_ROOT", drive.string()},
          // A sanitizer build wants its runtime first; the shim does not need it.
          {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"}};
}

// How often each kind of call was made on drive C.
std::map<std::string, int> countCalls(const fs::path& log) {
  std::map<std::string, int> counts;
  std::ifstream in(log);
  for (std::string kind; std::getline(in, kind);) ++counts[kind];
  return counts;
}

// The program stopped with its own error report: one line, its status.
void expectReport(const GameRun& g) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at ", g.status);
  EXPECT_EQ(g.err.find(line), 0u) << g.err;
  EXPECT_EQ(std::count(g.err.begin(), g.err.end(), '\n'), 1) << g.err;
}

// One fault: the at-th call of a kind fails with ENOSPC or EIO, or is a kill.
struct FaultCase {
  std::string kind, fault;
  int at;
  std::string label() const { return kind + " " + std::to_string(at) + " " + fault; }
  std::map<std::string, std::string> env(const fs::path& drive) const {
    auto e = shimEnv(drive);
    e["QUORBLEX_FAULT_CALL"] = kind;
    e["QUORBLEX_FAULT_AT"] = std::to_string(at);
    e["QUORBLEX_FAULT_DO"] = fault;
    return e;
  }
};

// Every fault at every call that a clean run counted.
std::vector<FaultCase> everyFault(const std::map<std::string, int>& calls) {
  std::vector<FaultCase> cases;
  for (const auto& [kind, count] : calls)
    for (int at = 1; at <= count; ++at)
      for (const char* fault : {"ENOSPC", "EIO", "kill"}) cases.push_back({kind, fault, at});
  return cases;
}

// Runs one(0) .. one(count - 1), four at a time: each is a whole game or two.
void inBatches(int count, const std::function<void(int)>& one) {
  for (int first = 0; first < count; first += 4) {
    std::vector<std::future<void>> batch;
    for (int i = first; i < first + 4 && i < count; ++i) batch.push_back(std::async(std::launch::async, one, i));
    for (auto& f : batch) f.get();
  }
}

class SavesTest : public testing::Test {
 protected:
  void SetUp() override {
    walk_ = scoringWalk();
    ASSERT_GT(walk_.retrace, 0) << "the walk never scored";
    base_ = freshScratchFolder(std::string("saves-") + testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(base_); }

  // A drive C of its own with the settings and the old table.
  fs::path freshDrive(const std::string& tag, bool withTable = true) {
    fs::path drive = base_ / tag;
    fs::create_directories(drive / "zentrova" / "quorblex");
    writeFile(drive / "zentrova" / "quorblex" / "quorblex.cfg", SOUND_OFF);
    if (withTable) writeFile(table(drive), OLD_TABLE);
    return drive;
  }
  static fs::path table(const fs::path& drive) { return drive / "zentrova" / "quorblex" / "quorblex.top"; }
  static fs::path settings(const fs::path& drive) { return drive / "zentrova" / "quorblex" / "quorblex.cfg"; }

  // A game that scores and enters its name into the table on drive.
  GameRun play(const fs::path& drive, std::map<std::string, std::string> env = {},
               std::function<void(pid_t)> whileRunning = {}) const {
    RunOptions o;
    o.args = {"-f"};
    o.driveC = drive;
    o.settings.reset();
    o.script = quitAndEnterName(walk_.retrace);
    o.seed = walk_.seed;
    o.env = std::move(env);
    o.whileRunning = std::move(whileRunning);
    return runGame(o);
  }

  // A first start that answers the sound question and then ends.
  static GameRun firstStart(const fs::path& drive, std::map<std::string, std::string> env = {},
                            std::function<void(pid_t)> whileRunning = {}) {
    RunOptions o;
    o.driveC = drive;
    o.settings.reset();
    o.script = "at 1 key 0\nat 60 end\n";
    o.env = std::move(env);
    o.whileRunning = std::move(whileRunning);
    return runGame(o);
  }

  ScoringWalk walk_;
  fs::path base_;
};

TEST_F(SavesTest, AFaultAtEveryCallOfTheTableSaveKeepsTheOldOrTheNewTable) {
  // A run without faults counts the calls and gives the new table.
  const fs::path counted = freshDrive("counted");
  auto env = shimEnv(counted);
  env["QUORBLEX_FAULT_LOG"] = (base_ / "calls.log").string();
  const GameRun clean = play(counted, env);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string newTable = readFile(table(counted));
  ASSERT_EQ(newTable.size(), OLD_TABLE.size() + 11);
  const std::map<std::string, int> calls = countCalls(base_ / "calls.log");
  ASSERT_GE(calls.at("write"), 4) << "one write for each record of the new table";
  ASSERT_GE(calls.at("rename"), 1);

  const std::vector<FaultCase> cases = everyFault(calls);
  inBatches(static_cast<int>(cases.size()), [&](int i) {
    const FaultCase& c = cases[static_cast<std::size_t>(i)];
    const std::string label = c.label();
    const fs::path drive = freshDrive("case" + std::to_string(i));
    const GameRun g = play(drive, c.env(drive));
    const std::string after = readFile(table(drive));
    if (c.fault == "kill") {
      EXPECT_EQ(g.status, 128 + SIGKILL) << label;
      EXPECT_TRUE(after == OLD_TABLE || after == newTable) << label;
    } else if (g.status == 0) {
      // Only the calls whose failure loses nothing are let pass: syncing
      // and closing folders, closing what was only read.
      EXPECT_NE(c.kind, "write") << label;
      EXPECT_NE(c.kind, "rename") << label;
      EXPECT_EQ(after, newTable) << label;
    } else {
      expectReport(g);
      if (c.kind == "write" || c.kind == "fsync" || (c.kind == "rename" && c.fault == "ENOSPC")) {
        EXPECT_EQ(g.status, 101) << label << ": data not written whole";
      }
      EXPECT_EQ(after, OLD_TABLE) << label;
    }
    // The next start saves as if nothing had happened and leaves no
    // temporary file behind.
    const GameRun next = play(drive);
    EXPECT_EQ(next.status, 0) << label << next.err;
    EXPECT_EQ(readFile(table(drive)).size(), after.size() + 11) << label;
    EXPECT_EQ(folderFiles(drive / "zentrova" / "quorblex"), (std::vector<std::string>{"quorblex.cfg", "quorblex.top"}))
        << label;
  });
}

TEST_F(SavesTest, AFaultAtEveryCallOfTheSettingsSaveLeavesNoHalfFile) {
  const fs::path counted = base_ / "counted";
  auto env = shimEnv(counted);
  env["QUORBLEX_FAULT_LOG"] = (base_ / "calls.log").string();
  ASSERT_EQ(firstStart(counted, env).status, 250);
  ASSERT_EQ(readFile(settings(counted)), SOUND_OFF);
  const std::map<std::string, int> calls = countCalls(base_ / "calls.log");

  const std::vector<FaultCase> cases = everyFault(calls);
  inBatches(static_cast<int>(cases.size()), [&](int i) {
    const FaultCase& c = cases[static_cast<std::size_t>(i)];
    const std::string label = c.label();
    const fs::path drive = base_ / ("case" + std::to_string(i));
    const GameRun g = firstStart(drive, c.env(drive));
    const bool kept = fs::exists(settings(drive));
    if (kept) {
      EXPECT_EQ(readFile(settings(drive)), SOUND_OFF) << label;
    }
    if (c.fault == "kill") {
      EXPECT_EQ(g.status, 128 + SIGKILL) << label;
    } else if (g.status != 250) {
      expectReport(g);
      EXPECT_FALSE(kept) << label;
    }
    // The next start asks again exactly when nothing was written.
    const GameRun next = firstStart(drive);
    EXPECT_EQ(next.status, 250) << label << next.err;
    EXPECT_EQ(next.find("text Choose sound:") != nullptr, !kept) << label;
    EXPECT_EQ(readFile(settings(drive)), SOUND_OFF) << label;
    EXPECT_EQ(folderFiles(drive / "zentrova" / "quorblex"), std::vector<std::string>{"quorblex.cfg"}) << label;
  });
}

// Kills from outside, at random moments from the first write of a save on:
// the shim slows every call on drive C, so the moments spread over the save.
TEST_F(SavesTest, KilledAtRandomMomentsOfASaveTheNextStartFindsAWholeFile) {
  const fs::path counted = freshDrive("counted");
  ASSERT_EQ(play(counted).status, 0);
  const std::string newTable = readFile(table(counted));

  // Stops the program a random time (up to maxDelayUs) after its first
  // write on drive C, which the shim announces on a pipe.
  struct Killer {
    int pipeFds[2] = {-1, -1};
    int delayUs = 0;
    Killer(uint32_t seed, int maxDelayUs) {
      EXPECT_EQ(::pipe(pipeFds), 0);
      std::mt19937 random(seed);
      delayUs = std::uniform_int_distribution<int>(0, maxDelayUs)(random);
    }
    ~Killer() {
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    std::map<std::string, std::string> env(const fs::path& drive) const {
      auto e = shimEnv(drive);
      e["QUORBLEX_FAULT_DELAY_US"] = "300";
      e["QUORBLEX_FAULT_NOTIFY_FD"] = std::to_string(pipeFds[1]);
      return e;
    }
    std::function<void(pid_t)> watch() const {
      return [fd = pipeFds[0], delay = delayUs](pid_t pid) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return;
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
      };
    }
  };

  std::atomic<int> oldSeen{0}, newSeen{0};
  auto killTableSave = [&](int i) {
    const Killer killer(static_cast<uint32_t>(i), 6000);
    const fs::path drive = freshDrive("kill" + std::to_string(i));
    play(drive, killer.env(drive), killer.watch());
    const std::string after = readFile(table(drive));
    EXPECT_TRUE(after == OLD_TABLE || after == newTable) << "kill " << i << ": " << after.size() << " bytes";
    ++(after == OLD_TABLE ? oldSeen : newSeen);
    if (i % 20 == 0) {
      const GameRun next = play(drive);
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(readFile(table(drive)).size(), after.size() + 11);
      EXPECT_EQ(folderFiles(drive / "zentrova" / "quorblex"),
                (std::vector<std::string>{"quorblex.cfg", "quorblex.top"}));
    }
    fs::remove_all(drive);
  };
  auto killSettingsSave = [&](int i) {
    const Killer killer(static_cast<uint32_t>(1000 + i), 2000);
    const fs::path drive = base_ / ("first" + std::to_string(i));
    firstStart(drive, killer.env(drive), killer.watch());
    if (fs::exists(settings(drive))) {
      EXPECT_EQ(readFile(settings(drive)), SOUND_OFF) << "kill " << i;
    }
    fs::remove_all(drive);
  };
  inBatches(120, killTableSave);
  inBatches(100, killSettingsSave);
  EXPECT_GT(oldSeen, 0) << "no kill came before the rename";
  EXPECT_GT(newSeen, 0) << "no kill came after the rename";
}

TEST_F(SavesTest, ThreeGamesSavingAtOnceAllLand) {
  const fs::path drive = freshDrive("shared");
  // Every call on drive C takes 20 ms, so that the saves overlap.
  auto env = shimEnv(drive);
  env["QUORBLEX_FAULT_DELAY_US"] = "20000";
  std::vector<std::future<GameRun>> games;
  for (int i = 0; i < 3; ++i) games.push_back(std::async(std::launch::async, [&] { return play(drive, env); }));
  for (auto& g : games) {
    const GameRun run = g.get();
    EXPECT_EQ(run.status, 0) << run.err;
  }
  const std::string after = readFile(table(drive));
  ASSERT_EQ(after.size(), OLD_TABLE.size() + 3 * 11) << "every game's entry is in the table";
  EXPECT_EQ(after.substr(0, 11), OLD_TABLE.substr(0, 11));
  EXPECT_EQ(after.substr(44), OLD_TABLE.substr(11));
  EXPECT_EQ(folderFiles(drive / "zentrova" / "quorblex"), (std::vector<std::string>{"quorblex.cfg", "quorblex.top"}));
}

// A named pipe or a folder where a data file should be: the game neither
// hangs nor aborts. The picture and the word lists stop it with the report
// of a file that cannot be opened; the tune only leaves the game silent.
TEST_F(SavesTest, OddFilesInPlaceOfTheDataAreRefusedWithoutAHang) {
  struct Case {
    const char* file;
    bool pipe;
    int status;
  };
  const Case cases[] = {{"quorblex.pic", true, 5},
                        {"quorblex.w3", true, 5},
                        {"quorblex.w5", false, 5},
                        {"quorblex.mod", true, 250},
                        {"quorblex.mod", false, 250}};
  int index = 0;
  for (const Case& c : cases) {
    const fs::path work = base_ / ("data" + std::to_string(index++));
    fs::create_directories(work);
    for (const auto& e : fs::directory_iterator(QUORBLEX_DATA_DIR)) fs::copy(e.path(), work / e.path().filename());
    fs::remove(work / c.file);
    if (c.pipe)
      ASSERT_EQ(::mkfifo((work / c.file).c_str(), 0644), 0);
    else
      fs::create_directory(work / c.file);
    RunOptions o;
    o.workDir = work;
    o.settings = "sound=\r\non\r\n";
    o.script = "at 100 end\n";
    const GameRun g = runGame(o);
    EXPECT_EQ(g.status, c.status) << c.file << g.err;
    if (c.status == 250) {
      EXPECT_NE(g.find("music play quorblex.mod 7 14000 0 4 = 1"), nullptr) << c.file << g.eventLog();
    } else {
      expectReport(g);
    }
  }
}

TEST_F(SavesTest, AKeyScriptThatIsAFolderAndASeedThatIsNoNumberAreRefused) {
  const fs::path folder = base_ / "keys";
  fs::create_directories(folder);
  const std::map<std::string, std::string> refused[] = {
      {{"QUORBLEX_KEYS", folder.string()}}, {{"QUORBLEX_SEED", "12x"}}, {{"QUORBLEX_SEED", "4294967296"}}};
  for (const auto& env : refused) {
    RunOptions o;
    o.script = "at 10 end\n";
    o.env = env;
    const GameRun g = runGame(o);
    EXPECT_EQ(g.status, 2) << env.begin()->second;
    EXPECT_EQ(g.err.rfind("quorblex: ", 0), 0u) << g.err;
    EXPECT_EQ(std::count(g.err.begin(), g.err.end(), '\n'), 1) << g.err;
  }
}

}  // namespace
