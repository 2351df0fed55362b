// Helpers for the replay tests: a replay's lines, edited and sealed again as
// the recorder seals them, and played with --replay.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

std::vector<std::string> linesOf(const std::string& text);
std::string joined(const std::vector<std::string>& lines);
// Writes the trailer again for lines as the recorder writes them (every
// line but snaps belongs to the count and the CRC).
std::string resealed(std::vector<std::string> lines);
// Plays a replay's text on the virtual machine, with a key script beside it
// and more options (--data=DIR, say); o's other fields as given.
GameRun replay(const std::string& text, const std::string& script = "", RunOptions o = {});
// A replay's file, the status it must end with and what its one line on
// standard error must say ("": nothing is said).
struct ReplayCase {
  const char* what;
  std::string file;
  int status;
  std::string report;
};
// Plays each case and checks its status and its report.
void expectReports(const std::vector<ReplayCase>& cases);

// The index of the first line that begins with prefix (lines.size() if none).
std::size_t lineStarting(const std::vector<std::string>& lines, const std::string& prefix);
