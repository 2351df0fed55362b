// The high-score table: the merge as a table of files (what is on disk
// before, the game score and name, the file after, what the screen marks),
// the file failures that stop the program, and the rules of name entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/play_state.h"
#include "gfx/fonts.h"
#include "gfx/pages.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "scores/high_scores.h"
#include "temp_dir.h"
#include "unit/case_names.h"
#include "unit/real_graphics.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// One stored record. Stored records carry filler past the name, which must
// come back unchanged; records the game writes have zeros there.
struct Rec {
  std::string name;
  int16_t score;
  int lengthByte = -1;  // the name's length unless given
  char filler = 0;
};

Bytes bytesOf(const std::vector<Rec>& records) {
  Bytes out;
  for (const Rec& r : records) {
    out.push_back(static_cast<uint8_t>(r.lengthByte >= 0 ? r.lengthByte : static_cast<int>(r.name.size())));
    for (std::size_t i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(i < r.name.size() ? r.name[i] : r.filler));
    const auto s = static_cast<uint16_t>(r.score);
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>(s >> 8));
  }
  return out;
}

std::vector<Rec> placeholders() { return std::vector<Rec>(10, Rec{"...", 0}); }

std::vector<Rec> join(std::vector<Rec> a, const std::vector<Rec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Ink of the shadowed text (colour 231) in the box x1..x2 on the text row
// whose pen is at y.
bool inked(int x1, int x2, int y) {
  for (int row = y - 9; row <= y; ++row)
    for (int x = x1; x <= x2; ++x)
      if (getPixel(static_cast<int16_t>(x), static_cast<int16_t>(row), VIDEO_PAGE) == 231) return true;
  return false;
}

class ScoresTest : public testing::Test {
 protected:
  void SetUp() override {
    prepareGraphics();
    static int run = 0;
    drive_ = freshScratchFolder("scores_" + std::to_string(++run));
    fs::create_directories(folder());
    if (const char* old = std::getenv("QUORBLEX_DRIVE_C")) oldDrive_ = old;
    ::setenv("QUORBLEX_DRIVE_C", drive_.c_str(), 1);
  }
  void TearDown() override {
    if (oldDrive_) {
      ::setenv("QUORBLEX_DRIVE_C", oldDrive_->c_str(), 1);
    } else {
      ::unsetenv("QUORBLEX_DRIVE_C");
    }
    fs::remove_all(drive_);
  }

  fs::path folder() const { return drive_ / "zentrova" / "quorblex"; }
  fs::path top() const { return folder() / "quorblex.top"; }

  void writeTop(const Bytes& bytes) const {
    std::ofstream f(top(), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes readTop() const {
    std::ifstream f(top(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }

  fs::path drive_;
  std::optional<std::string> oldDrive_;
};

struct MergeCase {
  const char* label;
  std::optional<std::vector<Rec>> before;  // nullopt: no file
  int32_t score;
  std::string name;
  std::vector<Rec> after;
  int starRank;  // the rank marked with "*", 0 for none
  int lowRank;   // the rank shown alone on row 165, 0 for none
};

std::vector<Rec> twentyFive() {
  std::vector<Rec> r;
  for (int i = 0; i < 25; ++i) r.push_back({"P" + std::to_string(i + 1), static_cast<int16_t>(1000 - 10 * i), -1, 'z'});
  return r;
}

std::vector<Rec> rank12() {
  std::vector<Rec> r = twentyFive();
  r.insert(r.begin() + 11, Rec{"NEW", 890});
  return r;
}

const MergeCase MERGE_CASES[] = {
    {"MissingFile", std::nullopt, 50, "ANNA", join({{"ANNA", 50}}, placeholders()), 1, 0},
    {"EmptyFile", std::vector<Rec>{}, 50, "ANNA", {}, 0, 0},
    {"TieGoesAbove",
     std::vector<Rec>{{"BOB", 100, -1, 'z'}, {"CAT", 50, -1, 'z'}, {"DAN", 20, -1, 'z'}},
     50,
     "EVE",
     {{"BOB", 100, -1, 'z'}, {"EVE", 50}, {"CAT", 50, -1, 'z'}, {"DAN", 20, -1, 'z'}},
     2,
     0},
    {"BelowTheTopTen", twentyFive(), 890, "NEW", rank12(), 0, 12},
    {"ScoreAbove32767", std::vector<Rec>{{"BOB", 100}}, 40000, "MAX", {{"MAX", -25536}, {"BOB", 100}}, 1, 0},
    {"StoredScoreIsSigned", std::vector<Rec>{{"MAX", -25536}}, 100, "LOW", {{"LOW", 100}, {"MAX", -25536}}, 1, 0},
    {"NoPlaceFree", std::vector<Rec>{{"BOB", 100}, {"CAT", 90}}, 80, "EVE", {{"BOB", 100}, {"CAT", 90}}, 0, 0},
    {"EightCharacters", std::vector<Rec>{{"BOB", 100}}, 200, "ABCDEFGH", {{"ABCDEFGH", 200}, {"BOB", 100}}, 1, 0},
    {"EmptyName", std::vector<Rec>{{"X", 10, -1, 'z'}}, 10, "", {{"", 10}, {"X", 10, -1, 'z'}}, 1, 0},
    {"BadLengthByte",
     std::vector<Rec>{{"LONGNAME", 500, 200}, {"BOB", 100}},
     300,
     "NEW",
     {{"LONGNAME", 500, 200}, {"NEW", 300}, {"BOB", 100}},
     2,
     0},
};

class MergeTest : public ScoresTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, FileAfterAndScreen) {
  const MergeCase& c = GetParam();
  if (c.before) writeTop(bytesOf(*c.before));
  playState.score = c.score;
  highScoreEntry().playerName.assign(c.name);

  mergeHighScores();

  EXPECT_EQ(readTop(), bytesOf(c.after));
  EXPECT_FALSE(fs::exists(folder() / "tmp")) << "the temporary file has taken the table's name";
  const bool placed = c.after.size() > (c.before ? c.before->size() : 0);
  EXPECT_EQ(playState.score, placed ? -1 : c.score);

  for (int rank = 1; rank <= 10; ++rank) {
    const int y = 50 + 10 * rank;
    EXPECT_EQ(inked(80, 86, y), rank == c.starRank) << "marker on rank " << rank;
    EXPECT_EQ(inked(100, 116, y), rank <= static_cast<int>(c.after.size())) << "rank number " << rank;
  }
  EXPECT_EQ(inked(100, 116, 165), c.lowRank != 0) << "the row below the top ten";
}

INSTANTIATE_TEST_SUITE_P(Table, MergeTest, testing::ValuesIn(MERGE_CASES),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.label; });

TEST_F(ScoresTest, TheLowRowShowsTheRankNameAndScore) {
  writeTop(bytesOf(twentyFive()));
  playState.score = 890;
  highScoreEntry().playerName.assign("NEW");
  mergeHighScores();
  // Reference: the three texts drawn alone on an empty page.
  std::vector<uint8_t> alone(PAGE_BYTES, 0);
  drawShadowText("12", 100, 165, alone.data());
  drawShadowText("NEW", 120, 165, alone.data());
  drawShadowText("890", 180, 165, alone.data());
  for (int i = 0; i < PAGE_BYTES; ++i)
    if (alone[i] != 0) {
      ASSERT_EQ(VIDEO_PAGE[i], alone[i]) << i % 320 << "," << i / 320;
    }
  // Rank 10 still shows the tenth stored record.
  std::fill(alone.begin(), alone.end(), 0);
  drawShadowText("P10", 120, 150, alone.data());
  drawShadowText("910", 180, 150, alone.data());
  for (int i = 0; i < PAGE_BYTES; ++i)
    if (alone[i] != 0) {
      ASSERT_EQ(VIDEO_PAGE[i], alone[i]) << i % 320 << "," << i / 320;
    }
}

TEST_F(ScoresTest, AnIncompleteRecordStopsWith100AndKeepsTheOldTable) {
  const Bytes old = [] {
    Bytes b = bytesOf({{"BOB", 100}, {"CAT", 50}});
    b.push_back(7);  // 23 bytes
    return b;
  }();
  writeTop(old);
  playState.score = 60;
  highScoreEntry().playerName.assign("EVE");
  EXPECT_EXIT(mergeHighScores(), testing::ExitedWithCode(100), "Runtime error 100 at ");
  EXPECT_EQ(readTop(), old);
}

TEST_F(ScoresTest, WithoutItsFolderTheTableCannotBeMade) {
  fs::remove_all(folder());
  playState.score = 60;
  highScoreEntry().playerName.assign("EVE");
  EXPECT_EXIT(mergeHighScores(), testing::ExitedWithCode(3), "Runtime error 003 at ");
  EXPECT_FALSE(fs::exists(top()));
}

struct NameCase {
  std::vector<KeyCode> keys;
  std::string name;
};

class NameEntryTest : public testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    prepareGraphics();
    showStandardPage();
    highScoreEntry().playerName.clear();
  }
};

TEST_P(NameEntryTest, TakesDigitsAndLettersInUpperCase) {
  for (KeyCode k : GetParam().keys) EXPECT_EQ(takeNameKey(k), k == 13);
  EXPECT_EQ(std::string(highScoreEntry().playerName.view()), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, NameEntryTest,
                         testing::Values(NameCase{{'a', 'b', 8, 'c'}, "AC"}, NameCase{{8, 8, 'x'}, "X"},
                                         NameCase{{' ', '#', NO_KEY, 0, 'Q', 27, '-'}, "Q"},
                                         NameCase{{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, "ABCDEFGH"},
                                         NameCase{{'1', 'z', 13}, "1Z"}, NameCase{{13}, ""}),
                         [](const testing::TestParamInfo<NameCase>& i) { return "Gives" + namePart(i.param.name); });

TEST_F(NameEntryTest, BackspaceWipesTheCharacterFromTheScreen) {
  auto background = [](int x1, int x2) {
    for (int y = 100; y <= 123; ++y)
      for (int x = x1; x <= x2; ++x)
        if (getPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), VIDEO_PAGE) != y + 29) return false;
    return true;
  };
  takeNameKey('W');
  takeNameKey('W');
  EXPECT_FALSE(background(82, 103)) << "the second W is drawn at x 80";
  takeNameKey(8);
  EXPECT_TRUE(background(82, 291));
  EXPECT_FALSE(background(60, 81)) << "the first W stays";
  // A ninth character is ignored, but the band is still redrawn.
  for (char c : std::string("2345678")) takeNameKey(static_cast<KeyCode>(c));
  takeNameKey('9');
  EXPECT_EQ(std::string(highScoreEntry().playerName.view()), "W2345678");
}

}  // namespace

namespace {

// A table that is there but cannot be opened holds every score ever made:
// the merge stops with the report of a table not read, and the thing at the
// table's name stays exactly as it was.
TEST_F(ScoresTest, ATableThatCannotBeOpenedIsReportedAndKept) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("gone.top", p); }},
      {"link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(top());
    c.plant(top());
    const auto type = fs::symlink_status(top()).type();
    playState.score = 60;
    highScoreEntry().playerName.assign("EVE");
    EXPECT_EXIT(mergeHighScores(), testing::ExitedWithCode(100), "Runtime error 100 at enterHighScore: open table")
        << c.label;
    EXPECT_EQ(fs::symlink_status(top()).type(), type) << c.label;
  }
}

// The temporary file's name is new every time and never followed through a
// link: a link planted at the game's fixed temporary name points nowhere the
// save writes. Stale temporary files of stopped runs go; other files stay.
TEST_F(ScoresTest, TemporaryFilesAreNewAndNeverWrittenThroughALink) {
  const fs::path outside = drive_ / "outside.txt";
  { std::ofstream(outside) << "keep me"; }
  writeTop(bytesOf({{"BOB", 100}}));
  const Bytes stale = {1, 2, 3};
  for (const char* name : {"tmp.Ab12Cd", "quorblex.cfg.new~.zz99ZZ"})
    std::ofstream(folder() / name, std::ios::binary).write(reinterpret_cast<const char*>(stale.data()), 3);
  std::ofstream(folder() / "tmpnotes") << "not ours";
  fs::create_symlink(outside, folder() / "tmp");
  playState.score = 200;
  highScoreEntry().playerName.assign("NEW");

  mergeHighScores();

  EXPECT_EQ(readTop(), bytesOf({{"NEW", 200}, {"BOB", 100}}));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_TRUE(fs::is_symlink(folder() / "tmp")) << "a link is never removed as a stale file";
  EXPECT_FALSE(fs::exists(folder() / "tmp.Ab12Cd"));
  EXPECT_TRUE(fs::exists(folder() / "quorblex.cfg.new~.zz99ZZ")) << "only the table's own temporary files";
  EXPECT_TRUE(fs::exists(folder() / "tmpnotes"));
  EXPECT_EQ((fs::status(top()).permissions() & fs::perms::others_write), fs::perms::none);
}

// The file-size limit reached while saving is a write that failed (101), not
// a signal that kills the game, and the old table stays.
TEST_F(ScoresTest, TheFileSizeLimitReachedWhileSavingIsAWriteError) {
  const Bytes old = bytesOf(twentyFive());
  writeTop(old);
  playState.score = 60;
  highScoreEntry().playerName.assign("EVE");
  auto saveUnderTheLimit = [] {
    // Room for half the new table (and for the report, which the death
    // test's capture of standard error also counts against the limit).
    const rlimit limit = {150, 150};
    setrlimit(RLIMIT_FSIZE, &limit);
    mergeHighScores();
  };
  EXPECT_EXIT(saveUnderTheLimit(), testing::ExitedWithCode(101), "Runtime error 101 at enterHighScore: write tmp");
  EXPECT_EQ(readTop(), old);
}

}  // namespace
