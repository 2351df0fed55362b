// The data files: read from the current folder first, else from the data
// folder (QUORBLEX_DATA here); writes never go to the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/data_folder.h"
#include "platform/runtime_files.h"
#include "unit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The current folder and the environment belong to the whole process, so each test gets its own
// pair of folders, here and data, and both settings are undone afterwards.
class DataFolder : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testTempPath("data_folder");
    fs::remove_all(root_);
    fs::create_directories(root_ / "here");
    fs::create_directories(root_ / "data");
    old_ = fs::current_path();
    fs::current_path(root_ / "here");
    setenv("QUORBLEX_DATA", (root_ / "data").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUORBLEX_DATA");
    // Leave the tree before it is removed, or the process would be left in a folder that no longer
    // exists.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Hands back openRead's code in err; on failure the line stays empty. readLine drops the whole
  // CR LF, as the tests expect "installed" alone.
  std::string firstLine(std::string_view dosName, int& err) {
    TextFile file;
    std::string line;
    err = file.openRead(dosName);
    if (err == 0) file.readLine(line);
    return line;
  }

  fs::path root_, old_;
};

TEST_F(DataFolder, TheCurrentFolderComesFirstThenTheDataFolder) {
  write(root_ / "data" / "quorblex.w3", "installed\r\n");
  write(root_ / "data" / "quorblex.w4", "installed\r\n");
  write(root_ / "here" / "quorblex.w4", "here\r\n");
  int err = -1;
  EXPECT_EQ(firstLine("quorblex.w3", err), "installed") << "a file missing here comes from the data folder";
  EXPECT_EQ(err, 0);
  // The name is in capitals and the file on disk is not, so this also needs a lookup that ignores
  // case.
  EXPECT_EQ(firstLine("QUORBLEX.W4", err), "here") << "the current folder's file wins";
  firstLine("quorblex.w5", err);
  EXPECT_EQ(err, 2) << "missing from both: file not found, as before";

  unsetenv("QUORBLEX_DATA");
  EXPECT_NE(host::dataFolder(), (root_ / "data").string()) << "QUORBLEX_DATA is read on every use";
}

TEST_F(DataFolder, OnlyRelativeReadsLookThere) {
  write(root_ / "data" / "quorblex.cfg", "installed\r\n");
  // The drive's folder is never made, so the one quorblex.cfg there is lies in the data folder and
  // must not be found.
  setenv("QUORBLEX_DRIVE_C", (root_ / "drive_c").c_str(), 1);
  int err = -1;
  firstLine("c:\\quorblex.cfg", err);
  EXPECT_EQ(err, 2) << "a file of drive C never comes from the data folder";
  unsetenv("QUORBLEX_DRIVE_C");

  TextFile out;
  ASSERT_EQ(out.create("quorblex.cfg"), 0);
  out.writeLine("new");
  ASSERT_EQ(out.close(), 0);
  EXPECT_TRUE(fs::exists(root_ / "here" / "quorblex.cfg")) << "a write goes to the current folder";
  std::ifstream installed(root_ / "data" / "quorblex.cfg");
  std::string line;
  std::getline(installed, line);
  // getline takes off the LF alone, so the CR is still here.
  EXPECT_EQ(line, "installed\r") << "the data folder's file is untouched";
}

}  // namespace
