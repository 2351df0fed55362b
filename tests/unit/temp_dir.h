// A scratch folder name of this test process's own: tests run in parallel
// processes (and several build trees may run them at once), so a fixed name
// under the temporary folder would be shared.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path testTempPath(const std::string& stem) {
  return std::filesystem::path(testing::TempDir()) / (stem + "-" + std::to_string(getpid()));
}
