// The three word lists and the word check.
#pragma once

#include <cstdint>
#include <string_view>

struct WordList {
  int16_t wordLength;  // L: 3, 4 or 5
  int32_t capacity;    // entries: 3000, 7000, 10000
  uint8_t* storage;    // capacity entries of L + 1 bytes: length byte, L characters
  int16_t count;       // entries in use

  // Entry i (1..count): its characters, as many as its length byte says.
  std::string_view entry(int i) const;
};

// The three lists, read once a run.
struct WordLists {
  WordList wordList3, wordList4, wordList5;
};
extern WordLists wordLists;

void loadWordLists();
// Sets checkResult from word (after redrawing the word line).
void checkWord();
