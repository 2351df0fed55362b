// Inside the host layer: the virtual machine's input script.
//
// One event a line, "at N WHAT", taking effect when the clock reaches the
// start of retrace N; events of the same N keep their order in the file.
//   key K       K: one printable character, a key name (Space Esc Enter Tab
//               Backspace F1..F12 Up Down Left Right Home End PgUp PgDn Ins
//               Del, in any letter case), "code B" (B 1..255) or "ext S"
//               (S 0..255: 0 and then scan code S)
//   type TEXT   each character of TEXT, the rest of the line after one space
//   mouse X Y B the pointer at pixel X 0..319, Y 0..199; B none, left,
//               right or both
//   snap NAME   NAME without slashes, not "." or ".."
//   check HEX   the checksum (1 to 8 hex digits) that the display, the
//               speaker's tones and the music's calls must have when the
//               clock passes retrace N
//   close       the window's close button
//   end         the machine switched off
// A word that begins with '#' starts a comment, except inside the TEXT of
// "type" and as the character of "key #". Blank lines are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/decimal_number.h"

namespace host {

// The line grammar every script of the host shares (this one, the window's
// test pad): one event a line, "at N WHAT ...", N a retrace number; a word
// that begins with '#' starts a comment, blank lines are skipped, and a line
// may end in CR LF. What follows WHAT is the event's own.

// The words of a line, read off its front.
class ScriptWords {
 public:
  explicit ScriptWords(std::string_view line) : rest_(line) {}
  // The next word ("" at the end of the line).
  std::string_view next();
  // Only blanks or a comment are left.
  bool done();
  // The rest of the line as it stands.
  std::string_view rest() const { return rest_; }
  // The next word as a decimal number in low..high; false when it is none.
  template <typename T>
  bool number(T& value, T low, T high) {
    return parseDecimal(next(), value, low, high);
  }

 private:
  void skipBlanks();

  std::string_view rest_;
};

// Reads the event of a line, WHAT and the words after it: "" when it can,
// else the reason it cannot.
using ScriptEventReader = std::function<std::string(int64_t retrace, std::string_view what, ScriptWords& words)>;

// Reads one line: "" for a blank or comment line and for an event the reader
// takes, else the reason.
std::string readScriptLine(std::string_view line, const ScriptEventReader& readEvent);

// Reads a whole script line by line; on a line that cannot be read, returns
// false and says which line and why in error.
bool readScriptLines(std::string_view text, const ScriptEventReader& readEvent, std::string& error);

// The key script's events.
struct ScriptEvent {
  enum Kind { KEY, MOUSE, SNAP, CHECK, CLOSE, END };
  int64_t retrace = 0;
  Kind kind = KEY;
  uint8_t ascii = 0, scan = 0;    // KEY: ascii 0 means an extended key
  int x = 0, y = 0, buttons = 0;  // MOUSE
  std::string name;               // SNAP
  uint32_t check = 0;             // CHECK
};

// Parses a whole script into events sorted by retrace (stable). On a line
// that cannot be read, returns false and says which line and why in error.
bool parseKeyScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

// Parses one line; false with the reason in error when it cannot be read.
bool parseScriptLine(std::string_view line, std::vector<ScriptEvent>& events, std::string& error);

// The line "at N ..." that parses back into exactly this event.
std::string formatScriptEvent(const ScriptEvent& event);

}  // namespace host
