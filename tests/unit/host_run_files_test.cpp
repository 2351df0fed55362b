// The files of a run as a replay serves and compares them: a recorded file
// is put on drive C and nowhere else, and the differences are said once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/replay/run_files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The host calls under test are given no root folder. QUORBLEX_DRIVE_C, set for the length of one
// test, points them at root_ / "c", so SetUp has to set it before the first of them runs.
class RunFiles : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "c");
    setenv("QUORBLEX_DRIVE_C", (root_ / "c").c_str(), 1);
  }
  void TearDown() override { unsetenv("QUORBLEX_DRIVE_C"); }
  // scratch_ has to stand before root_: members are initialised in declaration order, and root_
  // takes its path from it.
  const ScratchDir scratch_{"run-files"};
  const fs::path root_ = scratch_.path();
};

TEST_F(RunFiles, ARecordedFileIsServedOnDriveCAndNeverThroughALink) {
  using host::DriveCRead;
  ASSERT_TRUE(host::serveOnDriveC({1, "zentrova/quorblex/quorblex.top", DriveCRead::FILE, "abc"}));
  EXPECT_EQ(readFile(root_ / "c" / "zentrova" / "quorblex" / "quorblex.top"), "abc");
  const DriveCRead found = host::findOnDriveC("zentrova/quorblex/quorblex.top", 7);
  EXPECT_EQ(found.found, DriveCRead::FILE);
  EXPECT_EQ(found.bytes, "abc");
  EXPECT_EQ(found.look, 7);

  // The same path goes from file to nothing to folder. NONE takes away the file the first call
  // made; OTHER then puts a folder there, which the search below reports as OTHER again.
  ASSERT_TRUE(host::serveOnDriveC({2, "zentrova/quorblex/quorblex.top", DriveCRead::NONE, ""}));
  EXPECT_FALSE(fs::exists(root_ / "c" / "zentrova" / "quorblex" / "quorblex.top"));
  ASSERT_TRUE(host::serveOnDriveC({3, "zentrova/quorblex/quorblex.top", DriveCRead::OTHER, ""}));
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "zentrova" / "quorblex" / "quorblex.top"))
      << "a file the game could not read stands as a folder";
  EXPECT_EQ(host::findOnDriveC("zentrova/quorblex/quorblex.top", 4).found, DriveCRead::OTHER);

  // A link on the way or at the end is never written through.
  const ScratchDir outsideDir{"run-files-outside"};
  const fs::path& outside = outsideDir.path();
  std::ofstream(outside / "precious") << "keep";
  // Both links lead to the one file outside drive C, so a write that followed either of them would
  // change precious.
  fs::create_directory_symlink(outside, root_ / "c" / "away");
  fs::create_symlink(outside / "precious", root_ / "c" / "zentrova" / "link");
  // The two links end differently. As a folder on the way, a link makes the call fail and nothing
  // is written; as the last name, it is replaced by a plain file and the call succeeds.
  EXPECT_FALSE(host::serveOnDriveC({5, "away/precious", DriveCRead::FILE, "lost"}));
  EXPECT_TRUE(host::serveOnDriveC({6, "zentrova/link", DriveCRead::FILE, "mine"}));
  EXPECT_EQ(readFile(outside / "precious"), "keep");
  EXPECT_EQ(readFile(root_ / "c" / "zentrova" / "link"), "mine") << "the link itself is replaced";
  EXPECT_FALSE(fs::is_symlink(root_ / "c" / "zentrova" / "link"));
}

TEST_F(RunFiles, TheFirstDifferenceIsSaid) {
  using host::DriveCWritten;
  const std::string a(64, 'a'), b(64, 'b');
  struct Case {
    const char* what;
    std::vector<DriveCWritten> recorded, here;
    std::string said;
  };
  const Case cases[] = {
      {"the same", {{"t", a}, {"u", ""}}, {{"t", a}, {"u", ""}}, ""},
      {"other bytes", {{"t", a}}, {{"t", b}}, "drive C's t is not as the recorded run left it"},
      {"removed here", {{"t", a}}, {{"t", ""}}, "drive C's t is not as the recorded run left it"},
      {"not written here", {{"t", a}, {"u", a}}, {{"t", a}}, "the recorded run wrote drive C's u, this one did not"},
      {"written only here", {}, {{"t", a}}, "this run wrote drive C's t, the recorded run did not"},
  };
  // An empty answer means no difference. In "not written here" t matches on both sides, so the
  // comparison goes on to u and names that one.
  for (const Case& c : cases) EXPECT_EQ(host::writtenFilesDiffer(c.recorded, c.here), c.said) << c.what;

  using host::ReplayDataFile;
  const std::vector<ReplayDataFile> recorded = {{"quorblex.w3", a, ReplayDataFile::DATA},
                                                {"quorblex.mod", "", ReplayDataFile::MISSING}};
  EXPECT_EQ(host::dataFilesDiffer(recorded, recorded), "");
  EXPECT_EQ(host::dataFilesDiffer(recorded, {{"quorblex.w3", "", ReplayDataFile::MISSING}})
                .rfind("the data file quorblex.w3 is missing; name the folder", 0),
            0u);
  EXPECT_EQ(host::dataFilesDiffer(recorded, {{"quorblex.mod", b, ReplayDataFile::CURRENT}}),
            "the data file quorblex.mod is there (from the current folder); the recorded run had none");
  // This is the well-known SHA-256 test value for "abc", so the digest is held against the
  // standard and not against itself.
  EXPECT_EQ(host::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
