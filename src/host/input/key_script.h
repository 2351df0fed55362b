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
#include <string>
#include <string_view>
#include <vector>

namespace host {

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
