// The recordings folder: names by the UTC start that sort in start order,
// and a rotation that keeps the newest twenty of the port's own recordings
// by their headers, touching nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/replay/recordings_folder.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// 2026-12-21T02:21:59Z, in ns.
constexpr int64_t START = 1797819719LL * 1000000000;
constexpr int64_t SECOND = 1000000000;

std::string header(int64_t start) {
  return "# quorblex replay 2\n# version 1.0.0\n# start " + std::to_string(start) + "\n# seed 1\n";
}

// Makes a recording as the port does, its header written at once.
std::string record(const fs::path& folder, int64_t start) {
  std::string path;
  std::FILE* f = host::newRecording(folder.string(), start, 20, path);
  EXPECT_NE(f, nullptr);
  if (f) {
    std::fputs(header(start).c_str(), f);
    std::fclose(f);
  }
  return fs::path(path).filename().string();
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(RecordingsFolder, NamesAreUtcAndSortInStartOrder) {
  // The names do not follow the local time zone.
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  setenv("TZ", "EST5", 1);
  tzset();
  const fs::path folder = freshScratchFolder("recordings-names");
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) made.push_back(record(folder, START + i * 1000));  // three in one second
  made.push_back(record(folder, START + SECOND));
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(made, (std::vector<std::string>{"2026-12-21T02-21-59Z-01.replay", "2026-12-21T02-21-59Z-02.replay",
                                            "2026-12-21T02-21-59Z-03.replay", "2026-12-21T02-22-00Z-01.replay"}));
  for (const std::string& name : made) EXPECT_TRUE(host::isRecordingName(name)) << name;
  for (const char* name : {"2026-12-21_02-21-59.replay", "2026-12-21T02-21-59Z-1.replay",
                           "2026-12-21T02-21-59Z-01.replay~", "x026-12-21T02-21-59Z-01.replay"})
    EXPECT_FALSE(host::isRecordingName(name)) << name;
}

TEST(RecordingsFolder, TheRotationKeepsTheNewestTwentyOfItsOwnByTheirHeaders) {
  const fs::path folder = freshScratchFolder("recordings-rotation");
  // Twenty-two of the port's recordings whose names sort against their
  // starts (a clock set back), and files that are not the port's.
  for (int i = 0; i < 22; ++i) {
    const std::string name = host::recordingName(START + (30 - i) * SECOND, 1);
    std::ofstream(folder / name) << header(START + i * SECOND);
  }
  const std::string foreignName = host::recordingName(START - 100 * SECOND, 1);
  std::ofstream(folder / foreignName) << "my own notes\n";
  std::ofstream(folder / "notes.replay") << header(0);
  const fs::path elsewhere = freshScratchFolder("recordings-elsewhere");
  std::ofstream(elsewhere / "precious") << "keep";
  fs::create_symlink(elsewhere / "precious", folder / host::recordingName(START - 200 * SECOND, 1));

  const std::string fresh = record(folder, START - 50 * SECOND);  // the oldest start of all, but new
  const std::set<std::string> left = namesIn(folder);
  EXPECT_TRUE(left.count(fresh)) << "the new recording is never removed";
  EXPECT_TRUE(left.count(foreignName)) << "a file without a replay's header is not the port's";
  EXPECT_TRUE(left.count("notes.replay")) << "a name of another pattern is not the port's";
  EXPECT_TRUE(left.count(host::recordingName(START - 200 * SECOND, 1))) << "a link is not removed";
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(left.count(host::recordingName(START + (30 - i) * SECOND, 1)), i < 3 ? 0u : 1u)
        << "by the header's start, the three oldest go: " << i;
  EXPECT_EQ(left.size(), 23u);

  // A folder that is a link is not used: nothing is made or removed
  // through it.
  const fs::path linked = testTempPath("recordings-linked");
  fs::create_directory_symlink(folder, linked);
  std::string path;
  EXPECT_EQ(host::newRecording(linked.string(), START, 20, path), nullptr);
  EXPECT_EQ(namesIn(folder), left);
}

}  // namespace
