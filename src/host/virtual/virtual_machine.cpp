// The virtual machine: a clock that moves only when the program waits, input
// from a key script, and the program's output captured to files.
//
//   QUORBLEX_KEYS=FILE     the key script (see key_script.h)
//   QUORBLEX_CAPTURE=DIR   events.log and the snaps, DIR made if missing
//   QUORBLEX_WAV=FILE      the sound, rendered as the clock moves
//   QUORBLEX_HEAP=BYTES    caps the heap the program may take (hostGetMem),
//                          so that tests can meet runtime error 203
// A script or setting that cannot be used stops the machine before the
// program starts: a message on standard error and exit status 2.
#include "host/virtual/virtual_machine.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/audio/audio_stream.h"
#include "host/files/decimal_number.h"
#include "host/files/png_file.h"
#include "host/files/printable.h"
#include "host/files/safe_files.h"
#include "host/files/stop_signals.h"
#include "host/input/event_queue.h"
#include "host/input/key_script.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/replay/replay_session.h"

namespace host {

namespace {

constexpr Nanos QUIET_LIMIT = 600LL * 1000000000;  // 600 s without a script event
constexpr Nanos WAV_STEP = 1000000;                // render the sound a millisecond at a time
constexpr std::size_t MAX_SCRIPT = 256 << 20;      // as large as a replay may be

[[noreturn]] void refuse(const std::string& message) {
  std::fprintf(stderr, "quorblex: %s\n", printable(message).c_str());
  std::fflush(stderr);
  std::exit(2);
}

class VirtualMachine : public Machine {
 public:
  void configureFromEnvironment() {
    // A replay's events, and a key script's (snaps for a bug report) with them.
    std::vector<ScriptEvent> events = takeReplayEvents();
    if (const char* keys = std::getenv("QUORBLEX_KEYS"); keys && *keys) {
      // A folder would read as an empty script, and a named pipe would wait
      // for a writer; the size is checked before it is read.
      std::vector<char> text;
      if (const int err = readRegularFile(keys, text, MAX_SCRIPT))
        refuse(std::string(err == EISDIR ? "the key script " : "cannot read the key script ") + keys +
               (err == EISDIR ? " is a folder" : ""));
      std::string error;
      std::vector<ScriptEvent> scripted;
      if (!parseKeyScript(std::string(text.begin(), text.end()), scripted, error))
        refuse(std::string(keys) + ": " + error);
      events.insert(events.end(), scripted.begin(), scripted.end());
      std::stable_sort(events.begin(), events.end(),
                       [](const ScriptEvent& a, const ScriptEvent& b) { return a.retrace < b.retrace; });
    }
    events_.load(std::move(events));
    if (const char* dir = std::getenv("QUORBLEX_CAPTURE"); dir && *dir) {
      captureDir_ = dir;
      if (!makeHostFolders(captureDir_)) refuse("cannot make the capture folder " + captureDir_);
      std::string logPath = captureDir_ + "/events.log";
      log_ = std::fopen(logPath.c_str(), "w");
      if (!log_) refuse("cannot write " + logPath);
      std::setvbuf(log_, nullptr, _IOLBF, 0);
    }
    if (const char* seed = std::getenv("QUORBLEX_SEED"); seed && *seed) {
      uint32_t value = 0;
      if (!parseSeed(seed, value)) refuse(std::string("QUORBLEX_SEED must be a number 0..4294967295, not ") + seed);
    }
    if (const char* heap = std::getenv("QUORBLEX_HEAP"); heap && *heap) {
      std::size_t bytes = 0;
      if (!parseDecimal<std::size_t>(heap, bytes, 1))
        refuse(std::string("QUORBLEX_HEAP must be a number of bytes, not ") + heap);
      limitHeap(bytes);
    }
    if (const char* wav = std::getenv("QUORBLEX_WAV"); wav && *wav) {
      audio::captureTo(wav);
      wav_ = true;
    }
    audio::open(false);
  }

  ~VirtualMachine() override {
    if (log_) std::fclose(log_);
  }

  Nanos now() override { return clock_.now(); }
  void waitUntil(Nanos t) override { advanceTo(clock_.waitTarget(t)); }
  void idle() override { advanceTo(clock_.idleTarget()); }

  void log(const std::string& line) override {
    if (!log_) return;
    const Nanos t = clock_.now();
    std::fprintf(log_, "%" PRId64 ".%03" PRId64 " %s\n", t / 1000000, t / 1000 % 1000, line.c_str());
  }

  void finish(int status) override {
    (void)status;
    audio::close(clock_.now());
    if (log_) {
      std::fclose(log_);
      log_ = nullptr;
    }
  }

 private:
  void advanceTo(Nanos t) {
    // Retrace by retrace, as the window machine meets them: a recording
    // checks the display there and a replay notes where it has got to.
    clock_.advanceTo(
        t,
        [](int64_t n) {
          // A switch-off signal ends the run here, as the window machine's does.
          // A replay it stops before its end says so, as in the window.
          if (const int number = caughtStopSignal()) {
            if (replaying()) replayStopped("a signal", n);
            endRun(ScriptEvent::END, n, 128 + number);
          }
          retracePassed(n);
        },
        [this](Nanos until) { events_.applyDue(clock_, until, [this](const ScriptEvent& e) { apply(e); }); },
        [](int64_t) {});
    if (events_.done() && t >= quietLimit()) {
      // Switched off when the quiet time is up, however far the wait went.
      clock_.standAt(quietLimit());
      std::fprintf(stderr,
                   "quorblex: the key script is over and 600 s of virtual time went by; "
                   "switching the machine off\n");
      endRun(ScriptEvent::END, clock_.nextRetrace(), STATUS_QUIET);
    }
    if (const Nanos quiet = replayQuietEnd(); quiet >= 0 && t >= quiet) {
      // The recorded run was switched off here, its script over.
      clock_.standAt(quiet);
      endRun(ScriptEvent::END, clock_.nextRetrace(), STATUS_QUIET);
    }
    if (wav_ && t - rendered_ >= WAV_STEP) {
      audio::renderUntil(t);
      rendered_ = t;
    }
  }

  Nanos quietLimit() const { return retraceStart(events_.lastRetrace()) + QUIET_LIMIT; }

  void apply(const ScriptEvent& e) {
    if (applyInput(e)) {
      recordInput(e);
    } else if (e.kind == ScriptEvent::SNAP) {
      snap(e.name);
    } else {
      applyControl(e);
    }
  }

  void snap(const std::string& name) {
    log("snap " + name);
    if (captureDir_.empty()) return;
    std::string base = captureDir_ + "/" + name;
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    renderDisplay(rgb, w, h);
    bool ok = writePngRgb(base + ".png", w, h, rgb.data());
    const HostState& s = state();
    if (s.mode == VIDEO_MODE_GRAPHICS) {
      std::FILE* f = std::fopen((base + ".vga").c_str(), "wb");
      ok = f && std::fwrite(VIDEO_PAGE, 1, sizeof VIDEO_PAGE, f) == sizeof VIDEO_PAGE &&
           std::fwrite(s.dac, 1, sizeof s.dac, f) == sizeof s.dac && ok;
      if (f && std::fclose(f) != 0) ok = false;
    } else {
      std::FILE* f = std::fopen((base + ".txt").c_str(), "wb");
      ok = f && ok;
      if (f) {
        for (const auto& line : textScreenLines()) std::fprintf(f, "%s\n", line.c_str());
        if (std::fclose(f) != 0) ok = false;
      }
    }
    if (!ok) std::fprintf(stderr, "quorblex: could not write the snap %s\n", base.c_str());
  }

  RetraceClock clock_;
  Nanos rendered_ = 0;
  bool wav_ = false;
  EventQueue events_;
  std::string captureDir_;
  std::FILE* log_ = nullptr;
};

}  // namespace

std::unique_ptr<Machine> makeVirtualMachine() {
  auto m = std::make_unique<VirtualMachine>();
  m->configureFromEnvironment();
  return m;
}

}  // namespace host
