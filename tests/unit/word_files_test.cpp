// The word lists: the generated files as the game reads them, and make_words
// on small scowl folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps each CR, which dosLines depends on. A file that cannot be opened comes back as
// an empty string, so callers see it as a file without lines.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a DOS text file; every line, the last included, must end in CR LF.
std::vector<std::string> dosLines(const std::string& text, const std::string& name) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    // The lf == start test keeps text[lf - 1] from reading before the string when the text begins
    // with LF. A line of CR LF alone passes as an empty string, which expectWellFormed then
    // rejects by its length.
    if (lf == std::string::npos || lf == start || text[lf - 1] != '\r') {
      ADD_FAILURE() << name << ": line " << lines.size() + 1 << " does not end in CR LF";
      // Stopping at the first bad line gives one failure per file; the lines before it are still
      // returned.
      break;
    }
    // Leaves out the CR as well as the LF: for "cat\r\n" start is 0 and lf is 4, so three
    // characters are taken.
    lines.push_back(text.substr(start, lf - 1 - start));
    start = lf + 1;
  }
  return lines;
}

struct ListFile {
  int length;
  size_t capacity;
};
// Must stay in order of length without gaps, because MakeWords::list finds its entry as length -
// 3.
constexpr ListFile LISTS[] = {{3, 3000}, {4, 7000}, {5, 10000}};

// Every line a word of exactly the list's length in a..z, in strictly rising
// order (so also without duplicates).
void expectWellFormed(const fs::path& path, const ListFile& list, std::vector<std::string>& words) {
  words = dosLines(readFile(path), path.filename());
  // Also catches a list file that is missing, since that reads as no lines.
  EXPECT_FALSE(words.empty()) << path;
  EXPECT_LE(words.size(), list.capacity) << path;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    EXPECT_EQ(w.size(), static_cast<size_t>(list.length)) << path << " line " << i + 1 << " " << w;
    for (char c : w) EXPECT_TRUE(c >= 'a' && c <= 'z') << path << " line " << i + 1 << " " << w;
    if (i > 0) {
      EXPECT_LT(words[i - 1], w) << path << " line " << i + 1;
    }
  }
}

TEST(WordListFiles, GeneratedListsAreSortedDosTextWithinCapacity) {
  // Well-known words, each looked for in the list of its own length, so that a list of well-formed
  // nonsense does not pass.
  const std::set<std::string> common = {"cat", "the", "word", "jazz", "house", "quiz"};
  for (const ListFile& list : LISTS) {
    std::vector<std::string> words;
    fs::path path = fs::path(QUORBLEX_DATA_DIR) / ("quorblex.w" + std::to_string(list.length));
    expectWellFormed(path, list, words);
    std::set<std::string> have(words.begin(), words.end());
    for (const std::string& w : common) {
      if (w.size() == static_cast<size_t>(list.length)) {
        EXPECT_TRUE(have.count(w)) << w;
      }
    }
  }
}

// The project's exclusion list, as make_words reads it.
std::set<std::string> excludedWords(const fs::path& path) {
  std::set<std::string> words;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Without a '#', find gives npos and substr keeps the whole line; a line starting with '#'
    // becomes empty and is dropped.
    line = line.substr(0, line.find('#'));
    if (!line.empty()) words.insert(line);
  }
  return words;
}

TEST(WordListFiles, NoExcludedWordIsInTheGeneratedLists) {
  std::set<std::string> excluded = excludedWords(fs::path(QUORBLEX_SOURCE_DIR) / "tools/make_words/excluded_words.txt");
  // An unreadable file gives an empty set, against which the loop below would find nothing and
  // pass.
  ASSERT_GT(excluded.size(), 50u) << "the exclusion list was not read";
  for (const ListFile& list : LISTS) {
    fs::path path = fs::path(QUORBLEX_DATA_DIR) / ("quorblex.w" + std::to_string(list.length));
    for (const std::string& w : dosLines(readFile(path), path.filename()))
      EXPECT_FALSE(excluded.count(w)) << w << " in " << path.filename() << " is on the exclusion list";
  }
}

// A scowl folder of its own for make_words, in the test's temporary folder.
class MakeWords : public testing::Test {
 protected:
  // The folder is named after the running test, so tests of this fixture do not share files, and
  // leftovers of an interrupted run are removed first.
  void SetUp() override {
    root_ = testTempPath("make_words_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scowl");
    fs::create_directories(root_ / "out");
    // make_words fails when a size file is missing, so all ten exist, empty, and a test fills in
    // just those it needs.
    for (int size : {10, 20, 35, 40, 50})
      for (const char* variety : {"english-words", "american-words"}) write(variety, size, "");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces the file's former text. The temporary stream closes at the end of the statement, so
  // the text is written out before run starts the tool.
  void write(const std::string& variety, int size, const std::string& text) {
    std::ofstream(root_ / "scowl" / (variety + "." + std::to_string(size)), std::ios::binary) << text;
  }
  // Returns the tool's exit code, or -1 if it did not exit normally. Both output streams go to the
  // log, which each run overwrites, so log() shows the latest run alone.
  int run(const fs::path& scowl, const std::string& excluded = "") {
    std::string cmd = std::string(QUORBLEX_TOOLS_DIR) + "/make_words '" + (root_ / "out").string() + "' '" +
                      scowl.string() + "'" + (excluded.empty() ? "" : " '" + excluded + "'") + " >'" +
                      (root_ / "log").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Takes lengths 3 to 5 and checks the form of the list as well as returning it.
  std::vector<std::string> list(int length) {
    std::vector<std::string> words;
    expectWellFormed(root_ / "out" / ("quorblex.w" + std::to_string(length)), LISTS[length - 3], words);
    return words;
  }
  std::string log() { return readFile(root_ / "log"); }

  fs::path root_;
};

TEST_F(MakeWords, KeepsOnlyPlainLowerCaseWordsOfThreeToFiveLetters) {
  // Dog, cat's, caf\xe9 and ab1 have an allowed length in bytes, so only their characters can rule
  // them out; ox and beetle fail by length. The repeats of cat and gray in other files must come
  // out once.
  write("english-words", 10, "cat\nDog\ncat's\ncaf\xe9\nox\nfrogs\nbeetle\nab1\n");
  write("american-words", 10, "cat\ngray\n");
  write("english-words", 35, "gray\nzebra\n");
  write("american-words", 50, "e\xe9t\xe9\nfern\n");
  ASSERT_EQ(run(root_ / "scowl"), 0) << log();
  EXPECT_EQ(list(3), (std::vector<std::string>{"cat"}));
  EXPECT_EQ(list(4), (std::vector<std::string>{"fern", "gray"}));
  EXPECT_EQ(list(5), (std::vector<std::string>{"frogs", "zebra"}));
}

TEST_F(MakeWords, LeavesOutTheExcludedWordsAndGivesTheirPlacesToOthers) {
  // A full three-letter list of size 10 and one spare word of size 20: an
  // excluded word takes no place, so the spare one gets in.
  std::string words10;
  // Counts in base 26 with a as zero, which gives distinct words in rising order: 0 is aaa, 703 is
  // bbb and 2999 is elj, so zzz is not among them.
  for (int i = 0; i < 3000; ++i)
    words10 += std::string{char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)} + "\n";
  // fern and zebra remain after the exclusions because a length left without words would make the
  // run fail.
  write("english-words", 10, words10 + "fern\nrude\nzebra\nvulgr\n");
  write("english-words", 20, "zzz\n");
  // Covers a comment line, a comment after a word, an empty line, leading spaces and a CR before
  // the LF.
  std::ofstream(root_ / "excluded.txt") << "# a comment\naaa  # after a word\n\n  rude\nvulgr\r\n";
  ASSERT_EQ(run(root_ / "scowl", (root_ / "excluded.txt").string()), 0) << log();
  std::vector<std::string> three = list(3);
  EXPECT_EQ(three.size(), 3000u);
  EXPECT_EQ(three.front(), "aab") << "an excluded word is in the list";
  EXPECT_EQ(three.back(), "zzz") << "the excluded word's place was not given to the next word";
  EXPECT_EQ(list(4), (std::vector<std::string>{"fern"}));
  EXPECT_EQ(list(5), (std::vector<std::string>{"zebra"}));

  EXPECT_NE(run(root_ / "scowl", (root_ / "missing.txt").string()), 0) << "a missing exclusion file";
  EXPECT_NE(log().find("missing.txt"), std::string::npos) << log();
}

TEST_F(MakeWords, AFullListKeepsTheWordsOfTheSmallestSizes) {
  // 3500 three-letter words: 2500 of size 10 (split over both varieties), 1000 of size 20.
  std::string english10, american10, english20;
  // Of every seven words in a row five go to size 10 and two to size 20. The sizes are thus mixed
  // through the alphabet, and keeping just the first 3000 words in order would lose some of size
  // 10.
  for (int i = 0; i < 3500; ++i) {
    std::string w = {char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)};
    (i % 7 < 5 ? (i % 2 ? english10 : american10) : english20) += w + "\n";
  }
  write("english-words", 10, english10 + "fern\nzebra\n");
  write("american-words", 10, american10);
  write("english-words", 20, english20);
  ASSERT_EQ(run(root_ / "scowl"), 0) << log();
  std::vector<std::string> words = list(3);
  EXPECT_EQ(words.size(), 3000u);
  std::set<std::string> have(words.begin(), words.end());
  // Each entry is three letters and a newline, hence the steps of 4. With all 2500 of these kept,
  // 500 places remain for the 1000 words of size 20.
  for (const std::string* text : {&english10, &american10})
    for (size_t at = 0; at + 4 <= text->size(); at += 4)
      EXPECT_TRUE(have.count(text->substr(at, 3))) << text->substr(at, 3) << " of size 10 left out";
  EXPECT_NE(log().find("left out"), std::string::npos) << log();
}

TEST_F(MakeWords, MissingScowlFolderOrFileIsAnError) {
  // All the size files are empty in this test, which is an error in itself, so the log has to name
  // the missing folder or file to show that it was the cause.
  EXPECT_NE(run(root_ / "no_such_folder"), 0);
  EXPECT_NE(log().find("no_such_folder"), std::string::npos) << log();

  fs::remove(root_ / "scowl" / "american-words.35");
  EXPECT_NE(run(root_ / "scowl"), 0);
  EXPECT_NE(log().find("american-words.35"), std::string::npos) << log();
}

TEST_F(MakeWords, ALengthWithoutWordsIsAnError) {
  // Lengths 3 and 5 each get a word, leaving 4 as the one length that can fail.
  write("english-words", 10, "cat\nfrogs\n");
  EXPECT_NE(run(root_ / "scowl"), 0);
  EXPECT_NE(log().find("4 letters"), std::string::npos) << log();
}

}  // namespace
