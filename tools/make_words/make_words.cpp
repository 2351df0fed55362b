// make_words OUT_DIR SCOWL_DIR [EXCLUDED]: writes the game's three word lists,
// OUT_DIR/quorblex.w3, .w4 and .w5, from the scowl lists of English and
// American words of sizes 10 to 50, leaving out every word of the file
// EXCLUDED (the project's list of slurs and obscenities, excluded_words.txt
// beside this file: one word a line, "#" starts a comment).
//
// A list word is made of the lower-case letters a..z only and has exactly 3, 4
// or 5 of them; the scowl files are ISO-8859-1, and any line holding another
// byte (accented letters, capitals, apostrophes) is left out. Each list is
// sorted, without duplicates, one word a line with CR LF line ends as the game's
// text files have them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int SIZES[] = {10, 20, 35, 40, 50};
constexpr const char* VARIETIES[] = {"english-words", "american-words"};

struct ListPlan {
  int length;
  size_t capacity;  // entries the game's list holds
};
constexpr ListPlan LISTS[] = {{3, 3000}, {4, 7000}, {5, 10000}};

bool isListWord(const std::string& w) {
  if (w.size() < 3 || w.size() > 5) return false;
  return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Calls take(line) for every line of the file, without its CR; false (and
// said) if the file cannot be read.
template <typename Take>
bool readLines(const std::filesystem::path& path, Take take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_words: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    take(line);
  }
  if (in.bad()) {
    std::fprintf(stderr, "make_words: error reading %s\n", path.c_str());
    return false;
  }
  return true;
}

// The words of one scowl size, both varieties; false if a file cannot be read.
bool readSize(const std::filesystem::path& dir, int size, std::set<std::string>& words) {
  for (const char* variety : VARIETIES) {
    std::filesystem::path path = dir / (std::string(variety) + "." + std::to_string(size));
    if (!readLines(path, [&](const std::string& line) {
          if (isListWord(line)) words.insert(line);
        }))
      return false;
  }
  return true;
}

// The words of the exclusion file; false if it cannot be read.
bool readExcluded(const std::filesystem::path& path, std::set<std::string>& words) {
  return readLines(path, [&](std::string line) {
    line = line.substr(0, line.find('#'));
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    if (start < line.size()) words.insert(line.substr(start));
  });
}

// Written under a temporary name and renamed, so that a failed run leaves no
// half list behind for the build to take as done.
bool writeList(const std::filesystem::path& path, const std::vector<std::string>& words) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const std::string& w : words) out << w << "\r\n";
    out.close();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_words OUT_DIR SCOWL_DIR [EXCLUDED]\n");
    return 2;
  }
  std::filesystem::path outDir = argv[1], scowlDir = argv[2];
  std::set<std::string> excluded;
  if (argc == 4 && !readExcluded(argv[3], excluded)) return 1;
  std::error_code ec;
  if (!std::filesystem::is_directory(scowlDir, ec)) {
    std::fprintf(stderr,
                 "make_words: no scowl word lists at %s (they come with the Debian package "
                 "scowl)\n",
                 scowlDir.c_str());
    return 1;
  }

  std::vector<std::string> lists[3];
  std::set<std::string> taken;
  size_t dropped[3] = {}, refused = 0;
  // The smaller sizes hold the commoner words: they go in first, so when a list
  // would run past the game's capacity it is the rarest words that stay out.
  for (int size : SIZES) {
    std::set<std::string> words;
    if (!readSize(scowlDir, size, words)) return 1;
    for (const std::string& w : words) {
      if (!taken.insert(w).second) continue;
      if (excluded.count(w)) {
        ++refused;
        continue;
      }
      int k = static_cast<int>(w.size()) - 3;
      if (lists[k].size() < LISTS[k].capacity)
        lists[k].push_back(w);
      else
        ++dropped[k];
    }
  }

  for (int k = 0; k < 3; ++k) {
    const ListPlan& plan = LISTS[k];
    // The game needs at least one word of every length (and spawns from the five-letter list).
    if (lists[k].empty()) {
      std::fprintf(stderr, "make_words: no words of %d letters in %s\n", plan.length, scowlDir.c_str());
      return 1;
    }
    std::sort(lists[k].begin(), lists[k].end());
    std::filesystem::path path = outDir / ("quorblex.w" + std::to_string(plan.length));
    if (!writeList(path, lists[k])) {
      std::fprintf(stderr, "make_words: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("make_words: %s: %zu words of %d letters", path.filename().c_str(), lists[k].size(), plan.length);
    if (dropped[k] > 0) std::printf(", %zu more left out (the list holds %zu)", dropped[k], plan.capacity);
    std::printf("\n");
  }
  if (refused > 0) std::printf("make_words: %zu excluded words left out\n", refused);
  return 0;
}
