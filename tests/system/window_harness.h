// Runs the program's window machine under a fresh virtual X server, driven by
// a shell script (xdotool, xwd), and reads back what it left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

bool haveCommand(const std::string& name);

// The X tools the window tests drive the game with that are missing here,
// by name ("" when all are there).
std::string missingXTools();
#define NEED_X_TOOLS() \
  if (const std::string missing = missingXTools(); !missing.empty()) GTEST_SKIP() << "needs " << missing

// The stats file that QUORBLEX_STATS asks for: "name value" a line (the
// keys line keeps all its words), and its numbers.
std::map<std::string, std::string> readStatLines(const fs::path& path);
std::map<std::string, double> readStats(const fs::path& path);

struct XRun {
  int status = -1;  // the last game's exit status, -1 when it was not seen
  int signal = -1;  // the signal that killed it, 0 for none
  std::string log;  // what the script and the game printed
  fs::path dir;
};

// A run switched off by SIGTERM after a screenshot: the two pictures its
// line on standard output names. Fails the test when the run ended
// otherwise or the output has no such line (call it in
// ASSERT_NO_FATAL_FAILURE).
void savedScreenshot(const XRun& run, fs::path& asIs, fs::path& fourThree);

// Runs a shell script under a fresh X server (screen 1024 x 768 unless
// `screen` says otherwise). The script has a folder of its own in $DIR, with
// drive C ($DIR/drive_c, music off), the port's configuration
// ($DIR/config/quorblex), state and pictures under it. start_game [ARGS]
// starts the game in the background (its process id in $game; $GAME_ENV adds
// NAME=VALUE words to its environment), finish_game SECONDS waits for it and
// reports how it ended: its exit status, or the signal that killed it, told
// apart (a shell cannot). find_window puts the game's window in $w (and in
// $window); start_focused [ARGS] starts the game, finds its window and gives
// it the focus; start_wm starts a small window manager. open_game NAME
// starts the game, finds its window and prints its position and size after
// NAME:; stop_game ends it with SIGTERM; quit_game quits from play with
// Escape and y, answering the high-score table's questions if the score made
// it. The folder is dir when given, else a fresh one.
constexpr const char* DEFAULT_SCREEN = "1024x768x24";
XRun underX(const std::string& body, const std::string& screen = DEFAULT_SCREEN, const fs::path& dir = {});

// A window dump of xwd.
struct Dump {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

bool readDump(const fs::path& path, Dump& dump);

// A PNG file as 0xRRGGBB pixels; false when it cannot be read.
bool readPng(const fs::path& path, int& width, int& height, std::vector<uint32_t>& rgb);
