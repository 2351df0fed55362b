// Inside the host layer: the files a run reads and writes, as a recording
// names them and a replay compares them. The data files are named by their
// SHA-256; drive C is followed look by look, as the game uses it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/replay/replay_file.h"

namespace host {

// 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// The data files as the game would read them now (the current folder, else
// the data folder), with where each comes from.
std::vector<ReplayDataFile> findDataFiles();
// The host path a data file of that name is read from now.
std::string dataFilePath(const std::string& name);

// One line naming the first data file that differs from the recorded run's
// (what a friend must fix), or "" when all of them are the same.
std::string dataFilesDiffer(const std::vector<ReplayDataFile>& recorded, const std::vector<ReplayDataFile>& here);

// The path of a host path on drive C relative to it, or "".
std::string driveCRelative(const std::string& hostPath);

// What is at a path of drive C now, as the game would find it (following
// links), for the look-th look there.
DriveCRead findOnDriveC(const std::string& relative, int64_t look);

// Serves a recorded read on the replay's drive C: the file with its bytes,
// nothing, or a folder for a file the game cannot read. Nothing is written
// through a link; false when the path cannot be made.
bool serveOnDriveC(const DriveCRead& read);

// The files of drive C the game wrote, each as it left it.
class WrittenFiles {
 public:
  void wrote(const std::string& relative);
  std::vector<DriveCWritten> list() const;

 private:
  std::map<std::string, std::string> sha256_;
};

// The first difference between the files the recorded run wrote and those
// this one wrote, in one line, or "".
std::string writtenFilesDiffer(const std::vector<DriveCWritten>& recorded, const std::vector<DriveCWritten>& here);

}  // namespace host
