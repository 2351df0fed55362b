// Runs a shell script under a fresh X server (xvfb-run), with helpers to
// start the real program in a window and to see how it ended.
#pragma once

#include <string>

#include "harness.h"

bool haveCommand(const std::string& name);

struct XRun {
  int status = -1;  // the last game's exit status, -1 when it was not seen
  int signal = -1;  // the signal that killed it, 0 for none
  std::string log;  // what the script and the game printed
  fs::path dir;
};

// The script has a folder of its own in $DIR, with drive C in
// $DIR/drive_c (music off) and the state folder in $DIR/state; start_game
// [ARG...] starts the game with those arguments in the background (its
// process id in $game), find_window puts its window's id in $window (a
// search can meet a window that goes away at once, so it tries again), and
// finish_game SECONDS waits for it and prints how
// it ended: its exit status, or the signal that killed it, told apart (a
// shell cannot).
// The folder is dir when given, else a fresh one.
XRun underX(const std::string& body, const fs::path& dir = {});
