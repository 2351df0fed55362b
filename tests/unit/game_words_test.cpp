// The word lists as read from their files, and the word check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/word_lists.h"
#include "game_fixture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs in a folder of its own holding the three word files.
class GameWordFiles : public GameFixture {
 protected:
  // loadWordLists opens its files by bare name, so the test changes the current folder to one
  // named after itself, which keeps the tests' files apart.
  void SetUp() override {
    GameFixture::SetUp();
    // loadWordLists gets blocks of its own.
    wordLists.wordList3.storage = wordLists.wordList4.storage = wordLists.wordList5.storage = nullptr;
    wordLists.wordList3.count = wordLists.wordList4.count = wordLists.wordList5.count = 0;
    old_ = fs::current_path();
    dir_ = freshScratchFolder(std::string("words_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::current_path(dir_);
  }
  // The old folder has to be current again before the scratch folder is removed; otherwise the
  // process would stand in a folder that no longer exists.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    GameFixture::TearDown();
  }
  // Binary mode keeps \r\n and \n exactly as given. The temporary stream closes at the end of the
  // statement, so the file is complete before it is loaded.
  static void write(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  // Puts a space after each entry, the last included, hence the trailing space in the expected
  // strings.
  static std::string entries(const WordList& list) {
    std::string all;
    for (int i = 1; i <= list.count; ++i) all += std::string(list.entry(i)) + " ";
    return all;
  }
  fs::path old_, dir_;
};

TEST_F(GameWordFiles, KeepsTheFirstLLettersInCapitalsAndSkipsWhatIsNoWord) {
  // Only the first three characters must be letters: catfish becomes a second CAT, which is kept,
  // and six6 becomes SIX. Lines that are too short or have a space, a full stop or an accented
  // byte among those three are dropped. Eel counts although no line end follows it.
  write("quorblex.w3", "cat\r\nDOG\r\ncatfish\r\nab\r\n\r\nc t\r\nox.\r\n\xe9t\xe9\r\nsix6\r\nEel");
  write("quorblex.w4", "");
  // Plain \n endings work as well. 1abcd fails on its first character, while brave new is cut
  // before the space.
  write("quorblex.w5", "quack\nHello\n1abcd\nbrave new\n");
  loadWordLists();
  EXPECT_EQ(entries(wordLists.wordList3), "CAT DOG CAT SIX EEL ");
  EXPECT_EQ(wordLists.wordList4.count, 0) << "an empty four-letter list is harmless";
  EXPECT_EQ(entries(wordLists.wordList5), "QUACK HELLO BRAVE ");
  EXPECT_EQ(wordLists.wordList5.entry(0), "") << "entries count from 1";
  // The list holds three words, so 4 is just past the end and yields an empty string, as 0 does.
  EXPECT_EQ(wordLists.wordList5.entry(4), "");
}

TEST_F(GameWordFiles, LinesPastTheCapacityAreReadAndIgnored) {
  std::string three;
  for (int i = 0; i < 3005; ++i) three += std::string(1, char('a' + i % 26)) + "ab\r\n";
  write("quorblex.w3", three);
  write("quorblex.w4", "love\r\n");
  write("quorblex.w5", "quack\r\n");
  loadWordLists();
  EXPECT_EQ(wordLists.wordList3.count, 3000);
  // Entry 3000 comes from i = 2999, and 2999 mod 26 is 9, so it reads JAB. Had the five surplus
  // lines overwritten the last place, it would be OAB.
  EXPECT_EQ(wordLists.wordList3.entry(3000), std::string(1, char('A' + 2999 % 26)) + "AB");
  EXPECT_EQ(entries(wordLists.wordList4), "LOVE ") << "the next list is read from its start";
}

TEST_F(GameWordFiles, AMissingFileOrNoFiveLetterWordStopsTheProgram) {
  write("quorblex.w3", "cat\r\n");
  write("quorblex.w4", "love\r\n");
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
  // five-letter file does not exist yet, which gives code 2.
  EXPECT_EXIT(loadWordLists(), testing::ExitedWithCode(2), "Runtime error 002 at loadWordLists\\.");
  // Now the file exists but yields no entry: abc is too short and ab de has a space within the
  // first five. Unlike the four-letter list, this one may not be empty.
  write("quorblex.w5", "abc\r\nab de\r\n");
  EXPECT_EXIT(loadWordLists(), testing::ExitedWithCode(100), "Runtime error 100 at loadWordLists\\.");
}

class GameCheckWord : public GameFixture {
 protected:
  // The words overlap on purpose: CAT begins CATS and CATCH, and DOG begins DOGE and DOGMA, so
  // whole words and prefixes compete.
  void SetUp() override {
    GameFixture::SetUp();
    setWords3({"COT", "CAT", "DOG"});
    setWords4({"CATS", "DOGE"});
    setWords5({"CATCH", "DOGMA", "QUACK"});
  }
};

TEST_F(GameCheckWord, ClassifiesTheWord) {
  struct Case {
    const char* word;
    WordCheckResult want;
  };
  // The word must be the beginning of an entry, not the reverse: CATCHY starts with a listed word
  // and still gives CHECK_NONE. CT has letters of CAT, but not in a row from its start.
  const Case cases[] = {
      {"C", CHECK_PREFIX},    {"CA", CHECK_PREFIX},   {"CAT", CHECK_WORD},  // begins CATS too: the scan stops
      {"CATS", CHECK_WORD},   {"CATC", CHECK_PREFIX}, {"CATCH", CHECK_WORD}, {"DOGM", CHECK_PREFIX},
      {"QU", CHECK_PREFIX},   {"DOGE", CHECK_WORD},   {"X", CHECK_NONE},     {"DOGS", CHECK_NONE},
      {"CATCHY", CHECK_NONE}, {"QUACKS", CHECK_NONE}, {"CT", CHECK_NONE},
  };
  for (const Case& c : cases) {
    playState.checkResult = CHECK_PREFIX;
    playState.word.assign(c.word);
    checkWord();
    EXPECT_EQ(playState.checkResult, c.want) << c.word;
  }
}

TEST_F(GameCheckWord, ThreeLetterWordEndsTheCheckBeforeLongerListsCanUndoIt) {
  // A four-letter word beginning with "DOG" would set a mere prefix again if
  // the scan went on past the three-letter list.
  setWords3({"DOG"});
  // DOGMA from SetUp is still in the five-letter list, so both longer lists could undo the result.
  setWords4({"DOGE", "DOGS"});
  playState.word.assign("DOG");
  checkWord();
  EXPECT_EQ(playState.checkResult, CHECK_WORD);
}

TEST_F(GameCheckWord, AnEmptyWordKeepsTheResultButRedrawsTheLine) {
  // Two different values are tried, so a check that always set the same result would fail one of
  // them.
  for (WordCheckResult kept : {CHECK_NONE, CHECK_WORD}) {
    std::fill(back_.begin(), back_.end(), 250);
    playState.checkResult = kept;
    playState.word.clear();
    checkWord();
    EXPECT_EQ(playState.checkResult, kept);
    EXPECT_EQ(back(100, 180), 180) << "the word line is cleared";
  }
}

TEST_F(GameCheckWord, EmptyListsGiveNoWordsOfThatLength) {
  setWords3({});
  setWords4({});
  // CAT itself is gone with the three-letter list; what remains is its role as the start of CATCH.
  // COT begins nothing that is left.
  playState.word.assign("CAT");
  checkWord();
  EXPECT_EQ(playState.checkResult, CHECK_PREFIX) << "CATCH still begins with it";
  playState.word.assign("COT");
  checkWord();
  EXPECT_EQ(playState.checkResult, CHECK_NONE);
}

}  // namespace
