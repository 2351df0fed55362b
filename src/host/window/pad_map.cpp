/*
 * Builds the pad's button tables and the keyboard's extra keys from the settings' bindings. Both
 * builders walk the list in order, take the lines of their own section, split each value into
 * names and look these up, so where two lines claim the same entry the later one wins. A pad map
 * starts from the constructor's defaults and is edited in place; a key map starts empty. An
 * unknown name adds a report and drops its whole line.
 */
#include "host/window/pad_map.h"

#include <algorithm>

namespace host {

namespace {

// The comma-separated names of a binding's value, trimmed.
std::vector<std::string> names(const std::string& value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A part of blanks only is emptied here, since a count of npos erases to the end; the next
    // erase then starts at npos + 1 = 0, which is valid on an empty string. So "a, ,b" gives a and
    // b.
    part.erase(0, part.find_first_not_of(" \t"));
    part.erase(part.find_last_not_of(" \t") + 1);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Tells which of the pad's two tables a game key's binding edits. The key indexes gameKeys()
// unchecked, so -1 must be ruled out first.
bool takenWithShift(int key) {
  const std::string_view name = gameKeys()[static_cast<std::size_t>(key)].name;
  return name == "yes" || name == "no" || name.rfind("answer_", 0) == 0;
}

std::string where(const std::string& source, const KeyBinding& b) {
  return "quorblex: " + source + ":" + std::to_string(b.line) + ": ";
}

// The game key a binding names, or -1 after reporting it.
int gameKeyOf(const KeyBinding& b, const std::string& source, std::vector<std::string>& reports) {
  const int key = gameKeyIndex(b.name);
  if (key < 0)
    reports.push_back(where(source, b) + "[" + b.section + "] has no game key \"" + b.name + "\" (" + gameKeyNames() +
                      "); the defaults stay");
  return key;
}

}  // namespace

PadMap::PadMap() {
  std::fill(std::begin(plain), std::end(plain), -1);
  std::fill(std::begin(shifted), std::end(shifted), -1);
  auto set = [](int* table, int button, const char* key) { table[button] = gameKeyIndex(key); };
  set(plain, SDL_CONTROLLER_BUTTON_DPAD_UP, "up");
  set(plain, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down");
  set(plain, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left");
  set(plain, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right");
  set(plain, SDL_CONTROLLER_BUTTON_A, "eyes");
  set(plain, SDL_CONTROLLER_BUTTON_B, "stop");
  set(plain, SDL_CONTROLLER_BUTTON_X, "dash");
  set(plain, SDL_CONTROLLER_BUTTON_Y, "help");
  set(plain, SDL_CONTROLLER_BUTTON_START, "quit");
  set(plain, SDL_CONTROLLER_BUTTON_BACK, "sound");
  set(plain, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "speed");
  set(plain, SDL_CONTROLLER_BUTTON_GUIDE, "pause");
  set(shifted, SDL_CONTROLLER_BUTTON_A, "yes");
  set(shifted, SDL_CONTROLLER_BUTTON_B, "no");
  set(shifted, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "answer_0");
  set(shifted, SDL_CONTROLLER_BUTTON_DPAD_UP, "answer_1");
  set(shifted, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "answer_2");
  set(shifted, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "answer_3");
}

int padButtonNamed(const std::string& name) {
  // SDL treats the triggers as axes, so its button lookup does not know them and they are matched
  // first.
  if (SDL_strcasecmp(name.c_str(), "lefttrigger") == 0) return PAD_LEFT_TRIGGER;
  if (SDL_strcasecmp(name.c_str(), "righttrigger") == 0) return PAD_RIGHT_TRIGGER;
  return SDL_GameControllerGetButtonFromString(name.c_str());  // -1 for none
}

PadMap padMapFrom(const std::vector<KeyBinding>& bindings, const std::string& source,
                  std::vector<std::string>& reports) {
  PadMap map;
  for (const KeyBinding& b : bindings) {
    if (b.section != "pad") continue;
    const std::vector<std::string> given = names(b.value);
    if (b.name == "stick") {
      // Anything but exactly one name becomes "", which matches no choice and falls through to the
      // report.
      const std::string v = given.size() == 1 ? given[0] : "";
      if (v == "left" || v == "right" || v == "none")
        map.stick = v == "left" ? PadMap::LEFT_STICK : v == "right" ? PadMap::RIGHT_STICK : PadMap::NO_STICK;
      else
        reports.push_back(where(source, b) + "stick takes left, right or none, not \"" + b.value +
                          "\"; the left stick walks");
      continue;
    }
    std::vector<int> buttons;
    for (const std::string& name : given) {
      const int button = padButtonNamed(name);
      if (button < 0) {
        reports.push_back(where(source, b) + "no pad button \"" + name + "\" for " + b.name + "; " + b.name +
                          " keeps its default");
        buttons.clear();
        break;
      }
      buttons.push_back(button);
    }
    // Names were given but the list is empty: one was unknown and already reported. An empty value
    // passes on, and for a game key it means no button at all.
    if (buttons.empty() && !given.empty()) continue;
    if (b.name == "shift") {
      if (buttons.size() == 1) {
        map.shift = buttons[0];
      } else {
        reports.push_back(where(source, b) + "shift takes one button; the left shoulder stays");
      }
      continue;
    }
    const int key = gameKeyOf(b, source, reports);
    if (key < 0) continue;
    // The key's buttons are the ones named (none for an empty value); a
    // button named here gives nothing else.
    int* table = takenWithShift(key) ? map.shifted : map.plain;
    // The key is taken off its old buttons before the new ones get it. With "dash = y" over the
    // defaults, X goes from dash to -1 and Y from help to dash, which leaves help without a button
    // unless another line names one.
    std::replace(table, table + PAD_BUTTONS, key, -1);
    for (int button : buttons) table[button] = key;
  }
  return map;
}

KeyMap keyMapFrom(const std::vector<KeyBinding>& bindings, const std::string& source,
                  std::vector<std::string>& reports) {
  KeyMap map;
  for (const KeyBinding& b : bindings) {
    if (b.section != "keys") continue;
    const int key = gameKeyOf(b, source, reports);
    if (key < 0) continue;
    // Collected apart from the map, so that an unknown name can discard the names before it on the
    // same line.
    KeyMap entry;
    for (const std::string& name : names(b.value)) {
      const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
      if (code == SDL_SCANCODE_UNKNOWN) {
        reports.push_back(where(source, b) + "no key \"" + name + "\" for " + b.name + "; " + b.name +
                          " keeps its default");
        entry.clear();
        break;
      }
      entry.emplace_back(code, key);
    }
    // A key named again gives what it was named for last.
    for (const auto& [code, k] : entry) {
      // Keeps at most one entry for a scan code, even when one line names it twice. Entries of
      // other scan codes stay, so two lines for one game key add up.
      std::erase_if(map, [code = code](const auto& e) { return e.first == code; });
      map.emplace_back(code, k);
    }
  }
  return map;
}

}  // namespace host
