// The word lists and the word check: any three files load (or stop with 100
// when no five-letter word is found), every kept entry is L capitals, and the
// check of any word gives one of its three results.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "game/play_state.h"
#include "game/word_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepareGraphics();
  FuzzedDataProvider input(data, size);
  const std::string word = input.ConsumeRandomLengthString(12);
  fuzz::writeFile("quorblex.w3", input.ConsumeRandomLengthString());
  fuzz::writeFile("quorblex.w4", input.ConsumeRandomLengthString());
  fuzz::writeFile("quorblex.w5", input.ConsumeRemainingBytesAsString());
  try {
    loadWordLists();
  } catch (const fuzz::Stopped& stop) {
    if (stop.status != 100 || wordLists.wordList5.count != 0)
      fuzz::fail("word lists stopped with " + std::to_string(stop.status));
    return 0;
  }
  for (const WordList* list : {&wordLists.wordList3, &wordLists.wordList4, &wordLists.wordList5}) {
    if (list->count < 0 || list->count > list->capacity) fuzz::fail("a list holds more than it can");
    for (int i = 1; i <= list->count; ++i) {
      const std::string_view e = list->entry(i);
      if (static_cast<int>(e.size()) != list->wordLength) fuzz::fail("an entry of the wrong length");
      for (char c : e)
        if (c < 'A' || c > 'Z') fuzz::fail("an entry with a character that is no capital");
    }
  }
  playState.word.assign(word.substr(0, 255));
  playState.checkResult = CHECK_NONE;
  checkWord();
  if (playState.checkResult != CHECK_NONE && playState.checkResult != CHECK_PREFIX &&
      playState.checkResult != CHECK_WORD)
    fuzz::fail("the word check gave no result of its own");
  return 0;
}
