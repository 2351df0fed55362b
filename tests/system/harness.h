// Runs the real program on the virtual machine with a key script and reads
// back what it left: exit status, standard streams, events.log, snaps, files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "temp_dir.h"  // readFile

namespace fs = std::filesystem;

struct GameEvent {
  double ms;         // virtual time in milliseconds
  std::string what;  // e.g. "tone 800", "key 27", "text Choose sound:"
};

// A graphics snap: VIDEO_PAGE and the DAC as the .vga file holds them.
struct VgaSnap {
  std::vector<uint8_t> page;  // 64000 bytes
  uint8_t dac[256][3];
  uint8_t pixel(int x, int y) const { return page.at(static_cast<std::size_t>(y) * 320 + x); }
};

struct RunOptions {
  std::string script;                      // the QUORBLEX_KEYS script text
  std::vector<std::string> args;           // command-line arguments
  std::map<std::string, std::string> env;  // extra environment (QUORBLEX_SEED, ...)
  std::vector<std::string> unsetEnv;       // variables taken out of the environment
  // The settings file written into drive C before the run; std::nullopt
  // leaves drive C empty, so the sound question is asked.
  std::optional<std::string> settings = std::string("sound=\r\noff\r\n");
  // Drive C to use; empty: a fresh folder of this run.
  fs::path driveC;
  // Folder the program runs in; empty: the data folder of the build. It is
  // also QUORBLEX_DATA unless env sets that ("" for none).
  fs::path workDir;
  // The program to run; empty: the one this build made.
  fs::path program;
  bool captureWav = false;
  uint32_t seed = 1;
  // Called with the program's process id as soon as it is started, before
  // the harness waits for it (to stop it at a chosen moment, say).
  std::function<void(pid_t)> whileRunning;
};

struct GameRun {
  int status = -1;
  std::string out, err;
  fs::path dir;      // this run's folder
  fs::path capture;  // QUORBLEX_CAPTURE
  fs::path driveC;
  fs::path wav;  // QUORBLEX_WAV when captureWav
  std::vector<GameEvent> events;

  // Events whose text starts with prefix, in order.
  std::vector<GameEvent> eventsStartingWith(const std::string& prefix) const;
  // The first event equal to what (or starting with it when prefix), or nullptr.
  const GameEvent* find(const std::string& what, bool prefix = false) const;
  VgaSnap vga(const std::string& name) const;
  std::string text(const std::string& name) const;  // a text-mode snap's .txt
  // The whole events.log, for failure messages.
  std::string eventLog() const;
};

// Runs the program and waits for it (killed after a generous real-time limit).
GameRun runGame(const RunOptions& options);

// A script prefix that gets a normal start past the title and the intro page:
// after it the first game runs from about retrace 420 on.
extern const char* const START_GAME;

// The retrace number at or after time ms (for building scripts from events).
int64_t retraceAt(double ms);
