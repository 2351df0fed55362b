// Scratch files and folders of the tests. All of them lie in one folder of
// this test process, <temporary folder>/quorblex-tests-<pid> (tests run in
// parallel processes, and several build trees may run them at once). The
// tests' main removes that folder when every test passed; when one failed it
// is kept for a look, and main says where.
#pragma once

#include <filesystem>
#include <string>

// The process's scratch folder, made on first use.
std::filesystem::path scratchRoot();

// A path of the test's own in the scratch folder (not made): stem must be
// unique among the paths one test process uses at the same time.
std::filesystem::path testTempPath(const std::string& stem);

// A fresh, empty folder in the scratch folder: what was there is removed.
std::filesystem::path freshScratchFolder(const std::string& stem);

// A fresh, empty folder in the scratch folder for as long as it lives: it
// goes with it, unless the test has failed (then it is kept for a look).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole of a file as bytes ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// Called once by main when the tests are done.
void finishScratch(bool allPassed);
