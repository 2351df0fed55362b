// The three word lists, read once at start-up, and the word check.
#include "game/word_lists.h"

#include <string>

#include "game/play_state.h"
#include "game/status_bar.h"
#include "host/pc/host.h"
#include "host/pc/runtime_files.h"

WordLists wordLists = {{3, 3000, nullptr, 0}, {4, 7000, nullptr, 0}, {5, 10000, nullptr, 0}};

namespace {

constexpr const char* PLACE = "loadWordLists";

// Stores the line as entry `index` when its first L characters are letters;
// the rest of the line is skipped. A line shorter than L or holding anything
// but letters in those L places (a space, a digit, an apostrophe) is refused,
// so that every stored entry is exactly L capitals A..Z and spawnObjects can
// turn each character into a letter kind.
bool storeEntry(WordList& list, int index, const std::string& line) {
  const int length = list.wordLength;
  if (static_cast<int>(line.size()) < length) return false;
  uint8_t* entry = list.storage + (index - 1) * (length + 1);
  for (int k = 0; k < length; ++k) {
    const char c = line[k];
    if (c >= 'a' && c <= 'z') {
      entry[1 + k] = static_cast<uint8_t>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      entry[1 + k] = static_cast<uint8_t>(c);
    } else {
      return false;
    }
  }
  entry[0] = static_cast<uint8_t>(length);
  return true;
}

void readList(WordList& list, const char* name) {
  TextFile file;
  ioCheck(file.openRead(name), PLACE);
  list.count = 0;
  for (;;) {
    bool end = false;
    ioCheck(file.atEnd(end), PLACE);
    if (end) break;
    std::string line;
    ioCheck(file.readLine(line), PLACE);
    // Lines past the list's capacity are still read and checked, but not
    // kept: the list holds the first `capacity` good words of its file.
    if (list.count >= list.capacity) continue;
    if (storeEntry(list, list.count + 1, line)) ++list.count;
  }
  ioCheck(file.close(), PLACE);
}

// Compares the first n characters of an entry (all of it when shorter) with
// the word, and the entry as a whole.
void scanList(const WordList& list, std::string_view word) {
  for (int i = 1; i <= list.count; ++i) {
    const std::string_view e = list.entry(i);
    if (e.substr(0, word.size()) == word) playState.checkResult = CHECK_PREFIX;
    if (e == word) playState.checkResult = CHECK_WORD;
  }
}

}  // namespace

std::string_view WordList::entry(int i) const {
  if (storage == nullptr || i < 1 || i > count) return {};
  const uint8_t* e = storage + (i - 1) * (wordLength + 1);
  const int length = e[0] <= wordLength ? e[0] : wordLength;
  return {reinterpret_cast<const char*>(e + 1), static_cast<std::size_t>(length)};
}

void loadWordLists() {
  // All three blocks come from the heap before any file is opened.
  WordList* lists[3] = {&wordLists.wordList3, &wordLists.wordList4, &wordLists.wordList5};
  for (WordList* list : lists) {
    if (list->storage == nullptr) {
      const std::size_t bytes = static_cast<std::size_t>(list->capacity) * (list->wordLength + 1);
      list->storage = static_cast<uint8_t*>(hostGetMem(bytes, PLACE));
    }
  }
  readList(wordLists.wordList3, "quorblex.w3");
  readList(wordLists.wordList4, "quorblex.w4");
  readList(wordLists.wordList5, "quorblex.w5");
  // Every set of flying objects is spelled from five-letter words, so a game
  // cannot start without one. An empty three- or four-letter list only means
  // that no word of that length exists.
  if (wordLists.wordList5.count == 0) runtimeError(100, PLACE);
}

void checkWord() {
  showWord();
  const std::string_view word = playState.word.view();
  if (word.empty()) return;
  playState.checkResult = CHECK_NONE;
  scanList(wordLists.wordList3, word);
  if (playState.checkResult == CHECK_WORD) return;
  scanList(wordLists.wordList4, word);
  if (playState.checkResult == CHECK_WORD) return;
  scanList(wordLists.wordList5, word);
}
