/*
 * A flag and a path shared by the functions below hold the process's scratch folder: the first
 * request clears and makes it, later ones reuse it, and finishScratch removes it or reports where
 * it lies.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Made once; a death test's child (forked) inherits the parent's path.
bool made = false;
fs::path root;

}  // namespace

fs::path scratchRoot() {
  if (!made) {
    root = fs::path(testing::TempDir()) / ("quorblex-tests-" + std::to_string(getpid()));
    // An earlier process with the same pid may have left a folder here.
    fs::remove_all(root);
    fs::create_directories(root);
    made = true;
  }
  return root;
}

fs::path testTempPath(const std::string& stem) { return scratchRoot() / stem; }

fs::path freshScratchFolder(const std::string& stem) {
  const fs::path dir = testTempPath(stem);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ScratchDir::ScratchDir(const std::string& stem) : path_(freshScratchFolder(stem)) {}

ScratchDir::~ScratchDir() {
  if (testing::Test::HasFailure()) return;
  // The overload with an error code reports a failed removal without throwing, which a destructor
  // must not do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void finishScratch(bool allPassed) {
  if (!made) return;
  if (allPassed) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  } else {
    std::fprintf(stderr, "Scratch files of the failed run kept in %s\n", root.c_str());
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
