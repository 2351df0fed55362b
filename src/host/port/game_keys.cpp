/*
 * Holds the fixed table of game keys and lets other code walk it, look up a key's index by name or
 * print the names; a key's index is its place in the table.
 */
#include "host/port/game_keys.h"

namespace host {

namespace {

// Order matters, since indexes are handed out: the four plain directions stay first and pause
// last. Pause has neither ascii nor scan code.
constexpr GameKey KEYS[] = {
    {"up", 0, 72, true, "walk up"},
    {"down", 0, 80, true, "walk down"},
    {"left", 0, 75, true, "walk left"},
    {"right", 0, 77, true, "walk right"},
    {"up_left", 0, 71, true, "walk up and left"},
    {"up_right", 0, 73, true, "walk up and right"},
    {"down_left", 0, 79, true, "walk down and left"},
    {"down_right", 0, 81, true, "walk down and right"},
    {"stop", 13, 0, false, "stop (Enter)"},
    {"dash", 9, 0, true, "dash (Tab)"},
    {"eyes", 32, 0, false, "close the eyes (Space)"},
    {"help", 0, 59, false, "help (F1)"},
    {"sound", 0, 60, false, "sound on or off (F2)"},
    {"speed", 0, 61, false, "speed menu (F3)"},
    {"quit", 27, 0, false, "quit (Esc)"},
    {"yes", 'y', 0, false, "the answer y"},
    {"no", 'n', 0, false, "the answer n"},
    {"answer_0", '0', 0, false, "the answer 0"},
    {"answer_1", '1', 0, false, "the answer 1"},
    {"answer_2", '2', 0, false, "the answer 2"},
    {"answer_3", '3', 0, false, "the answer 3"},
    {"pause", 0, 0, false, "pause and go on"},
};
// Stops the build if a row added or removed before pause shifts it from index 21.
static_assert(std::string_view(KEYS[GAME_KEY_PAUSE].name) == "pause");

}  // namespace

std::span<const GameKey> gameKeys() { return KEYS; }

// The match is exact, so "up" gives 0 but "Up" gives -1.
int gameKeyIndex(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(KEYS)); ++i)
    if (name == KEYS[i].name) return i;
  return -1;
}

std::string gameKeyNames() {
  std::string names;
  for (const GameKey& k : KEYS) names += (names.empty() ? "" : ", ") + std::string(k.name);
  return names;
}

}  // namespace host
