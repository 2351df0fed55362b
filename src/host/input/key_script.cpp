/*
 * Turns key script text into ScriptEvents and writes them back as script lines. The text is cut
 * into lines, the "at N" head of each is read here, and the rest goes to a ScriptEventReader, for
 * key scripts one that appends to the caller's vector. A ScriptWords cursor is passed along by
 * reference, so each step goes on where the last one stopped. Errors travel as a reason string,
 * empty for success, to which the line number and text are added when a whole script is read.
 */
#include "host/input/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "host/pc/key_codes.h"

namespace host {

namespace {

struct NamedKey {
  const char* name;
  uint8_t ascii, scan;
};

// Entries with ascii 0 are told apart by their scan code, the others by ascii alone. Both
// directions use this table: readEvent looks up the name, keyWords the codes.
constexpr NamedKey NAMED_KEYS[] = {{"Space", KEY_SPACE, 0},
                                   {"Esc", KEY_ESC, 0},
                                   {"Enter", KEY_ENTER, 0},
                                   {"Tab", KEY_TAB, 0},
                                   {"Backspace", KEY_BACKSPACE, 0},
                                   {"F1", 0, SCAN_F1},
                                   {"F2", 0, SCAN_F1 + 1},
                                   {"F3", 0, SCAN_F1 + 2},
                                   {"F4", 0, SCAN_F1 + 3},
                                   {"F5", 0, SCAN_F1 + 4},
                                   {"F6", 0, SCAN_F1 + 5},
                                   {"F7", 0, SCAN_F1 + 6},
                                   {"F8", 0, SCAN_F1 + 7},
                                   {"F9", 0, SCAN_F1 + 8},
                                   {"F10", 0, SCAN_F10},
                                   {"F11", 0, SCAN_F11},
                                   {"F12", 0, SCAN_F12},
                                   {"Up", 0, SCAN_UP},
                                   {"Down", 0, SCAN_DOWN},
                                   {"Left", 0, SCAN_LEFT},
                                   {"Right", 0, SCAN_RIGHT},
                                   {"Home", 0, SCAN_HOME},
                                   {"End", 0, SCAN_END},
                                   {"PgUp", 0, SCAN_PGUP},
                                   {"PgDn", 0, SCAN_PGDN},
                                   {"Ins", 0, SCAN_INS},
                                   {"Del", 0, SCAN_DEL}};

// A mouse event's buttons by name, at their value (bit 0 the left button,
// bit 1 the right).
constexpr const char* MOUSE_BUTTONS[4] = {"none", "left", "right", "both"};

// Compares without regard to case. The equal lengths keep b[i] in range and stop "F1" from
// matching "F10"; the unsigned char casts are needed because tolower is undefined for most
// negative values.
bool sameName(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// About 45 years of retraces; the clock in nanoseconds holds far more.
constexpr int64_t MAX_RETRACE = 100000000000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void ScriptWords::skipBlanks() {
  while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
}

// Gives an empty word at the end of the line. The blank after the word stays in rest_, which the
// "type" event relies on to find where its text begins.
std::string_view ScriptWords::next() {
  skipBlanks();
  std::size_t n = 0;
  while (n < rest_.size() && !isBlank(rest_[n])) ++n;
  std::string_view word = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return word;
}

// A '#' starts a comment only where a new word would begin and the caller asks here first. In "at
// 5 key # # note" next() takes the first '#' as the key, and the second begins the comment.
bool ScriptWords::done() {
  skipBlanks();
  return rest_.empty() || rest_.front() == '#';
}

// Returns "" also for a blank or comment line, which never reaches readEvent.
std::string readScriptLine(std::string_view line, const ScriptEventReader& readEvent) {
  ScriptWords words{line};
  if (words.done()) return "";
  if (words.next() != "at") return "a line must begin with \"at N\"";
  int64_t retrace = 0;
  if (!words.number<int64_t>(retrace, 0, MAX_RETRACE)) return "N must be a retrace number";
  const std::string_view what = words.next();
  return readEvent(retrace, what, words);
}

// Stops at the first line with a reason; what the reader stored for the lines before it stays
// stored.
bool readScriptLines(std::string_view text, const ScriptEventReader& readEvent, std::string& error) {
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the last line takes all that is left; with one, no extra empty line
    // is counted.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // Lines ending in CR LF would otherwise carry the CR into their last word or typed text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string reason = readScriptLine(line, readEvent);
    if (!reason.empty()) {
      error = "line " + std::to_string(lineNumber) + " \"" + std::string(line) + "\": " + reason;
      return false;
    }
  }
  return true;
}

namespace {

// Reads the key script's event WHAT at the retrace into zero or more events;
// returns the reason it cannot, or "" when it can.
std::string readEvent(int64_t retrace, std::string_view what, ScriptWords& words, std::vector<ScriptEvent>& out) {
  ScriptEvent event;
  event.retrace = retrace;
  if (what == "key") {
    std::string_view k = words.next();
    event.kind = ScriptEvent::KEY;
    // A lone character is a key itself, so these two longer words cannot clash with one.
    if (k == "code") {
      if (!words.number<uint8_t>(event.ascii, 1, 255)) return "code needs a number 1..255";
    } else if (k == "ext") {
      event.ascii = 0;
      if (!words.number<uint8_t>(event.scan, 0, 255)) return "ext needs a number 0..255";
    } else if (k.size() == 1 && k[0] > ' ' && k[0] < 127) {
      event.ascii = static_cast<uint8_t>(k[0]);
    } else {
      const NamedKey* named = nullptr;
      for (const auto& nk : NAMED_KEYS)
        if (sameName(k, nk.name)) named = &nk;
      if (!named) return k.empty() ? "key needs a key" : "unknown key \"" + std::string(k) + "\"";
      event.ascii = named->ascii;
      event.scan = named->scan;
    }
    if (!words.done()) return "more after the key";
    out.push_back(event);
    return "";
  }
  if (what == "type") {
    // The text is the rest of the line after one blank, taken as it stands.
    std::string_view text = words.rest();
    // Only the one separating blank goes; further blanks and any '#' are typed. "at 9 type a #b"
    // gives four key events, all at retrace 9: 'a', ' ', '#' and 'b'.
    if (!text.empty()) text.remove_prefix(1);
    if (text.empty()) return "type needs text";
    for (char c : text) {
      event.kind = ScriptEvent::KEY;
      event.ascii = static_cast<uint8_t>(c);
      event.scan = 0;
      if (event.ascii == 0) return "type cannot type code 0";
      out.push_back(event);
    }
    return "";
  }
  if (what == "mouse") {
    event.kind = ScriptEvent::MOUSE;
    if (!words.number<int>(event.x, 0, 319)) return "mouse X must be 0..319";
    if (!words.number<int>(event.y, 0, 199)) return "mouse Y must be 0..199";
    const std::string_view b = words.next();
    // The string_view makes this compare the text, not the pointers, and case counts. The position
    // found is the button value, so "both" gives 3.
    const auto named = std::find(std::begin(MOUSE_BUTTONS), std::end(MOUSE_BUTTONS), b);
    if (named == std::end(MOUSE_BUTTONS)) return "mouse buttons must be none, left, right or both";
    event.buttons = static_cast<int>(named - std::begin(MOUSE_BUTTONS));
    if (!words.done()) return "more after the mouse buttons";
    out.push_back(event);
    return "";
  }
  if (what == "snap") {
    event.kind = ScriptEvent::SNAP;
    std::string_view name = words.next();
    // A leading '#' means that the name is missing and a comment follows.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos || name.front() == '#')
      return "snap needs a file name without '/'";
    event.name = std::string(name);
    if (!words.done()) return "more after the snap name";
    out.push_back(event);
    return "";
  }
  if (what == "check") {
    event.kind = ScriptEvent::CHECK;
    std::string_view hex = words.next();
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The whole word must be used up, so "12g" and "0x1f" are refused; eight digits at most always
    // fit the 32 bits.
    if (hex.empty() || hex.size() > 8 || ec != std::errc() || end != hex.data() + hex.size() || hex.front() == '-' ||
        hex.front() == '+')
      return "check needs 1 to 8 hex digits";
    event.check = value;
    if (!words.done()) return "more after the check";
    out.push_back(event);
    return "";
  }
  if (what == "close" || what == "end") {
    event.kind = what == "close" ? ScriptEvent::CLOSE : ScriptEvent::END;
    if (!words.done()) return "more after " + std::string(what);
    out.push_back(event);
    return "";
  }
  return what.empty() ? "an event is missing" : "unknown event \"" + std::string(what) + "\"";
}

// Gives the words that "key" reads back. Names come first, because a space could not be read as a
// word of its own. Otherwise ascii 0 gives "ext N", a visible character stands for itself, and the
// rest are numbers, such as "code 200". The scan code is not written when ascii is nonzero.
std::string keyWords(uint8_t ascii, uint8_t scan) {
  for (const auto& nk : NAMED_KEYS)
    if (nk.ascii == ascii && (ascii != 0 || nk.scan == scan)) return nk.name;
  if (ascii == 0) return "ext " + std::to_string(scan);
  if (ascii > ' ' && ascii < 127) return std::string(1, static_cast<char>(ascii));
  return "code " + std::to_string(ascii);
}

}  // namespace

std::string formatScriptEvent(const ScriptEvent& e) {
  std::string line = "at " + std::to_string(e.retrace) + " ";
  switch (e.kind) {
    case ScriptEvent::KEY: return line + "key " + keyWords(e.ascii, e.scan);
    case ScriptEvent::MOUSE:
      // The mask keeps the index within the four names.
      return line + "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + " " + MOUSE_BUTTONS[e.buttons & 3];
    case ScriptEvent::SNAP: return line + "snap " + e.name;
    case ScriptEvent::CHECK: {
      // Eight digits and the closing NUL.
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(e.check));
      return line + "check " + hex;
    }
    case ScriptEvent::CLOSE: return line + "close";
    case ScriptEvent::END: return line + "end";
  }
  return line;
}

namespace {

// The reader holds a reference to events, so it must not outlive the vector; both callers use it
// within a single call.
ScriptEventReader eventsInto(std::vector<ScriptEvent>& events) {
  return [&events](int64_t retrace, std::string_view what, ScriptWords& words) {
    return readEvent(retrace, what, words, events);
  };
}

}  // namespace

// Appends to events without clearing them, so lines can be added one by one; a blank or comment
// line succeeds and adds nothing.
bool parseScriptLine(std::string_view line, std::vector<ScriptEvent>& events, std::string& error) {
  error = readScriptLine(line, eventsInto(events));
  return error.empty();
}

// Starts from an empty list. After a failure the list may hold the events of earlier lines, not
// yet sorted.
bool parseKeyScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  if (!readScriptLines(text, eventsInto(events), error)) return false;
  // Script lines may come in any order. The sort must be stable, so that events of one retrace,
  // such as the letters of a "type", keep their order: keys a at 20, b at 10 and c at 20 come out
  // as b, a, c.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.retrace < b.retrace; });
  return true;
}

}  // namespace host
