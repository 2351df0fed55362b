/*
 * Starts the program under test as a child process with its own folder, environment and key
 * script, waits for it within a time limit, and gathers its status, streams and event log into a
 * GameRun. Snaps are not loaded then: the reading members open the capture folder when called, so
 * it must still exist. The run counter and the table of kept runs are shared by all threads, since
 * tests start runs side by side.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "temp_dir.h"

const char* const START_GAME =
    "# past the title (a key during its wait) and the intro page\n"
    "at 250 key Space\n"
    "at 410 key Space\n";

// Rounds up, so the retrace is not before ms: 1000 ms gives 70.086 and so 71. Taking off 1e-9
// keeps a product that rounding left a hair above a whole number from moving on to the next.
int64_t retraceAt(double ms) { return static_cast<int64_t>(std::ceil(ms * 70.086 / 1000.0 - 1e-9)); }

// QUORBLEX_TEST_KEEP=DIR keeps a copy of every run's folder (script, captures,
// WAV, drive C, streams and status) under DIR/<suite.test>/<n>, so that two
// builds' outputs of the same scripts can be compared with diff -r. Runs made
// side by side are told apart by their own drive C's name.
static void keepRun(const RunOptions& options, const GameRun& run) {
  const char* keep = std::getenv("QUORBLEX_TEST_KEEP");
  if (keep == nullptr || *keep == '\0') return;
  static std::mutex lock;
  static std::map<std::string, int> runsOf;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
  // Parameterised tests have slashes in their names, which would make extra folder levels.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string drive = options.driveC.empty() ? "" : options.driveC.filename().string() + "-";
  int n = 0;
  {
    // The lock covers just the count; with a number of its own, a run can copy outside it.
    const std::lock_guard<std::mutex> hold(lock);
    n = runsOf[name + "/" + drive]++;
  }
  const fs::path target = fs::path(keep) / name / (drive + std::to_string(n));
  std::error_code ignored;
  // Numbers start again at 0 in each process, so an earlier test run may have left this folder.
  // Errors are ignored here and in the copies, so that failing to keep a run fails no test.
  fs::remove_all(target, ignored);
  fs::create_directories(target, ignored);
  fs::copy(run.dir, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ignored);
  if (!options.driveC.empty())
    fs::copy(options.driveC, target / "drive_c", fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             ignored);
  std::ofstream(target / "status.txt") << run.status << "\n";
}

static fs::path freshRunDir() {
  static std::atomic<int> counter{0};
  return freshScratchFolder("run-" + std::to_string(counter++));
}

GameRun runGame(const RunOptions& options) {
  GameRun run;
  run.dir = freshRunDir();
  run.capture = run.dir / "capture";
  run.driveC = options.driveC.empty() ? run.dir / "drive_c" : options.driveC;
  // This replaces a quorblex.cfg already in a caller's drive C; a test that prepares its own must
  // reset settings.
  if (options.settings) {
    fs::create_directories(run.driveC / "zentrova" / "quorblex");
    std::ofstream(run.driveC / "zentrova" / "quorblex" / "quorblex.cfg", std::ios::binary) << *options.settings;
  }
  fs::path script = run.dir / "keys.txt";
  std::ofstream(script, std::ios::binary) << options.script;
  if (options.captureWav) run.wav = run.dir / "sound.wav";

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env["QUORBLEX_MACHINE"] = "virtual";
  env["QUORBLEX_KEYS"] = script.string();
  env["QUORBLEX_CAPTURE"] = run.capture.string();
  env["QUORBLEX_DRIVE_C"] = run.driveC.string();
  env["QUORBLEX_SEED"] = std::to_string(options.seed);
  if (options.captureWav) env["QUORBLEX_WAV"] = run.wav.string();
  // The data files come from the run's folder alone, never from an
  // installed copy that happens to be on this machine.
  fs::path workDir = options.workDir.empty() ? fs::path(QUORBLEX_DATA_DIR) : options.workDir;
  env["QUORBLEX_DATA"] = workDir.string();
  // Later steps win: the caller's variables replace the harness's own, and unsetEnv removes even
  // those.
  for (const auto& [k, v] : options.env) env[k] = v;
  for (const auto& name : options.unsetEnv) env.erase(name);

  // envp and argv hold pointers into these strings, so each vector is filled before its pointers
  // are taken and stays unchanged until execve.
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{options.program.empty() ? std::string(QUORBLEX_BINARY)
                                                              : options.program.string()};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  fs::path outPath = run.dir / "stdout.txt", errPath = run.dir / "stderr.txt";
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // Other threads may hold locks at the fork, so the child keeps to plain system calls and
  // allocates nothing. Its _exit skips the parent's exit handlers and buffered output; 127 marks a
  // folder or program that could not be used.
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(workDir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Runs on this thread before the deadline is set. The child has not been reaped yet, so its id
  // cannot have passed to another process.
  if (options.whileRunning) options.whileRunning(pid);
  // The virtual machine never waits for real time, so a run takes seconds;
  // a run still going after five minutes has hung and is killed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  int wstatus = 0;
  for (;;) {
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Follows the shell's way: an end by SIGKILL (9) gives 137, the same as a program that exits
  // with 137 itself.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = readFile(outPath);
  run.err = readFile(errPath);

  std::ifstream log(run.capture / "events.log");
  std::string line;
  // "12.5 key 27" becomes ms 12.5 and what "key 27". Without a log the loop does not run and
  // events stays empty.
  while (std::getline(log, line)) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    run.events.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
  }
  keepRun(options, run);
  return run;
}

std::vector<GameEvent> GameRun::eventsStartingWith(const std::string& prefix) const {
  std::vector<GameEvent> found;
  for (const auto& e : events)
    if (e.what.compare(0, prefix.size(), prefix) == 0) found.push_back(e);
  return found;
}

// The pointer leads into events, so it is good only while this GameRun lives and its events stay
// unchanged.
const GameEvent* GameRun::find(const std::string& what, bool prefix) const {
  for (const auto& e : events)
    if (prefix ? e.what.compare(0, what.size(), what) == 0 : e.what == what) return &e;
  return nullptr;
}

VgaSnap GameRun::vga(const std::string& name) const {
  std::string bytes = readFile(capture / (name + ".vga"));
  if (bytes.size() != 64000 + 768) throw std::runtime_error("snap " + name + ".vga missing or not 64768 bytes");
  VgaSnap snap;
  snap.page.assign(bytes.begin(), bytes.begin() + 64000);
  // Three bytes a colour follow the page: component 2 of colour 5 is at 64000 + 15 + 2 = 64017.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) snap.dac[i][c] = static_cast<uint8_t>(bytes[64000 + 3 * i + c]);
  return snap;
}

std::string GameRun::text(const std::string& name) const { return readFile(capture / (name + ".txt")); }

std::string GameRun::eventLog() const { return readFile(capture / "events.log"); }
