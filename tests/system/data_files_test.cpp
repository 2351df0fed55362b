// The program with data files that are missing, short or odd: a required
// file that cannot be read stops it with the runtime error report and the
// DOS error number as its status; what can be read is played with.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "harness.h"
#include "temp_dir.h"

namespace {

// A folder holding a copy of the build's data files, changed by edit.
fs::path dataCopy(const std::string& name, const std::function<void(const fs::path&)>& edit) {
  // The edits delete, cut and overwrite files, so they work on a copy and the build's own data
  // files stay whole for the other tests.
  const fs::path dir = freshScratchFolder("data-" + name);
  for (const char* file : {"quorblex.pic", "quorblex.w3", "quorblex.w4", "quorblex.w5", "quorblex.mod"})
    fs::copy_file(fs::path(QUORBLEX_DATA_DIR) / file, dir / file);
  // The edit runs last, when all five files are in place, so it can remove, resize or append to
  // them by name.
  edit(dir);
  return dir;
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the game starts. Binary mode keeps line ends and control characters as given, and old contents
// are replaced.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The name serves as folder name and as gtest case name, so it must be unique and made of letters
// and digits only. The report is given without its newline.
struct FailureCase {
  const char* name;
  std::function<void(const fs::path&)> edit;
  int status;
  const char* report;
};

class DataFileFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(DataFileFailure, StopsWithTheReportAndTheErrorNumber) {
  const FailureCase& c = GetParam();
  RunOptions o;
  o.workDir = dataCopy(c.name, c.edit);
  // The end only bounds a run that fails to stop by itself; that run would give another status
  // than the case expects.
  o.script = "at 2000 end\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
  EXPECT_EQ(run.err, std::string(c.report) + "\n") << c.name;
  EXPECT_EQ(run.find("snap", true), nullptr);
  // This must be an ASSERT: back() on an empty list is undefined.
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().what, "exit " + std::to_string(c.status)) << c.name;
}

// A picture needs 153 records of 900 bytes. 152 * 900 is a whole record short and 153 * 900 - 1 a
// single byte short, and both give 100, while a missing file gives 2. The list without a word has
// a line of five characters, but they are digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileFailure,
    testing::Values(FailureCase{"pictureMissing", [](const fs::path& d) { fs::remove(d / "quorblex.pic"); }, 2,
                                "Runtime error 002 at loadPictureFile."},
                    FailureCase{"pictureOf152Records",
                                [](const fs::path& d) { fs::resize_file(d / "quorblex.pic", 152 * 900); }, 100,
                                "Runtime error 100 at loadPictureFile."},
                    FailureCase{"pictureCutInARecord",
                                [](const fs::path& d) { fs::resize_file(d / "quorblex.pic", 153 * 900 - 1); }, 100,
                                "Runtime error 100 at loadPictureFile."},
                    FailureCase{"threeLetterListMissing", [](const fs::path& d) { fs::remove(d / "quorblex.w3"); }, 2,
                                "Runtime error 002 at loadWordLists."},
                    FailureCase{"fiveLetterListMissing", [](const fs::path& d) { fs::remove(d / "quorblex.w5"); }, 2,
                                "Runtime error 002 at loadWordLists."},
                    FailureCase{"fiveLetterListEmpty", [](const fs::path& d) { writeText(d / "quorblex.w5", ""); }, 100,
                                "Runtime error 100 at loadWordLists."},
                    FailureCase{"fiveLetterListWithoutAWord",
                                [](const fs::path& d) { writeText(d / "quorblex.w5", "ab\r\n12345\r\nfour\r\n"); }, 100,
                                "Runtime error 100 at loadWordLists."},
                    FailureCase{"pictureIsAFolder",
                                [](const fs::path& d) {
                                  // The file has to go first, since a folder cannot be made under
                                  // a name already taken.
                                  fs::remove(d / "quorblex.pic");
                                  fs::create_directory(d / "quorblex.pic");
                                },
                                5, "Runtime error 005 at loadPictureFile."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(DataFiles, ExtraBytesOddLinesAndEmptyShortListsStillPlay) {
  RunOptions o;
  o.args = {"-f"};
  o.workDir = dataCopy("odd", [](const fs::path& d) {
    std::ofstream(d / "quorblex.pic", std::ios::binary | std::ios::app) << "extra bytes are never read";
    writeText(d / "quorblex.w3", "");  // no three-letter words
    // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
    // and the f of "fish" is one.
    writeText(d / "quorblex.w4",
              "cats\nDOGS\nab\nfi5h\nbirdsong\n\x1a"
              "fish\n");  // LF, a Ctrl-Z
    // This list keeps two real words because, unlike the shorter lists, it stops the program with
    // error 100 when it holds none.
    writeText(d / "quorblex.w5", "quack\r\nzebra\r\n");
  });
  o.script = std::string(START_GAME) + "at 420 key 6\nat 2000 end\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, 250) << "the game plays on to the end of the script: " << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(DataFiles, TooLittleMemoryStopsWithError203) {
  RunOptions o;
  o.env["QUORBLEX_HEAP"] = "1000";
  o.script = "at 100 end\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, 203) << run.err;
  EXPECT_EQ(run.err, "Runtime error 203 at allocBackBuffer.\n");
}

}  // namespace
