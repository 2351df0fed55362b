/*
 * Turns a replay's text into lines and back, renews its seal after an edit, and plays it through
 * the harness. A test splits a recording, changes lines and calls resealed, which drops an old
 * trailer and computes a new one; replay then writes the text to a numbered temporary file and
 * runs the game on it. expectReports does this for a table of cases, comparing status and standard
 * error.
 */
#include "replay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <zlib.h>

#include "temp_dir.h"

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string resealed(std::vector<std::string> lines) {
  if (!lines.empty() && lines.back().rfind("# end ", 0) == 0) lines.pop_back();
  uLong crc = crc32(0, nullptr, 0);
  int count = 0;
  for (const std::string& l : lines) {
    if (l.find(" snap ") != std::string::npos) continue;
    // getline took the newline off, so it is fed to the CRC separately.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(l.data()), static_cast<uInt>(l.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>("\n"), 1);
    ++count;
  }
  char trailer[64];
  std::snprintf(trailer, sizeof trailer, "# end %d %08lx", count, crc);
  lines.push_back(trailer);
  return joined(lines);
}

GameRun replay(const std::string& text, const std::string& script, RunOptions o) {
  static int n = 0;
  const fs::path file = testTempPath("replay-test-" + std::to_string(n++) + ".replay");
  std::ofstream(file, std::ios::binary) << text;
  // Goes in front, leaving the caller's arguments in their order behind it.
  o.args.insert(o.args.begin(), {"--replay", file.string()});
  o.script = script;
  o.seed = 999;  // the replay's own seed wins
  GameRun run = runGame(o);
  fs::remove(file);
  return run;
}

std::size_t lineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(prefix, 0) != 0) ++i;
  return i;
}

void expectReports(const std::vector<ReplayCase>& cases) {
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run = replay(c.file);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.report.empty()) {
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_NE(run.err.find(c.report), std::string::npos) << run.err;
    // Exactly one newline: a second message would fail.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
  }
}
