// The window's key events and typed text as the key codes the game reads:
// each press exactly one code, whether it comes from the key event or from
// the text the layout makes.
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using host::WindowKeys;
using Code = std::pair<int, int>;  // ascii, scan (scan only for ascii 0)

// One event fed to WindowKeys. Typing a letter takes two steps, the key event and then the text it
// makes.
struct Step {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
  const char* text = nullptr;  // a text event instead of a key event
};

// The modifiers go with each key event, so a held Shift or Num Lock is given on every step it
// applies to.
Step key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = KMOD_NONE) { return {sc, sym, mod, nullptr}; }
Step text(const char* t) { return {SDL_SCANCODE_UNKNOWN, 0, 0, t}; }

// An extended key has character 0 and is told apart by its scan code alone; ext(0) is the empty
// key that Ctrl+Break gives.
Code ext(int scan) { return {0, scan}; }
Code ord(int ascii) { return {ascii, 0}; }

// The expected codes are the complete output in order, and an empty list means that the steps must
// give no key at all.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Code> expected;
};

// Plays all steps through a single WindowKeys, so what a key event leaves behind still counts when
// its text arrives. Full-screen toggles are counted only if the caller passes a counter; other
// actions are dropped.
std::vector<Code> run(const std::vector<Step>& steps, int* toggles = nullptr) {
  std::vector<Code> got;
  // The scan code is kept only for character 0, so a typed 'a' is stored as {'a', 0} whatever scan
  // code comes with it.
  WindowKeys keys([&](uint8_t ascii, uint8_t scan) { got.emplace_back(ascii, ascii == 0 ? scan : 0); });
  for (const Step& s : steps) {
    if (s.text) {
      keys.text(s.text);
      continue;
    }
    // Zeroed first, so the fields not set below hold no stray values.
    SDL_Keysym k{};
    k.scancode = s.scancode;
    k.sym = s.sym;
    k.mod = s.mod;
    if (keys.keyDown(k) == WindowKeys::Action::TOGGLE_FULL_SCREEN && toggles) ++*toggles;
  }
  return got;
}

// The risk is a press that counts twice or not at all, since SDL may report it both as a key event
// and as text. Space and Tab answer from the key event and their text is dropped, while letters
// and punctuation wait for the text. Alt+Q answers with its scan code, and the "q" after it must
// not add a second key.
TEST(WindowKeys, EachPressGivesOneCode) {
  // Ctrl with a letter gives its place in the alphabet, so Ctrl+Z is 26. Keypad 8 is scan code 72
  // with Num Lock off, but with it on the text "8" gives the key. Text is decoded from UTF-8 and
  // then mapped to code page 437: C3 A9 is one character and becomes 0x82, while the euro sign has
  // no place there and gives nothing. A stray 80 or a cut-off C3 is skipped without losing the x
  // between them.
  const Case cases[] = {
      {"letter as typed", {key(SDL_SCANCODE_A, SDLK_a), text("a")}, {ord('a')}},
      {"shifted letter", {key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), text("A")}, {ord('A')}},
      {"auto-repeat",
       {key(SDL_SCANCODE_H, SDLK_h), text("h"), key(SDL_SCANCODE_H, SDLK_h), text("h")},
       {ord('h'), ord('h')}},
      {"layout decides: the Q place types a on AZERTY", {key(SDL_SCANCODE_Q, SDLK_a), text("a")}, {ord('a')}},
      {"punctuation that shares a scan code", {key(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), text(";")}, {ord(';')}},
      {"space from its key, not its text", {key(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" ")}, {ord(32)}},
      {"enter", {key(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {ord(13)}},
      {"keypad enter", {key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {ord(13)}},
      {"escape", {key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {ord(27)}},
      {"tab", {key(SDL_SCANCODE_TAB, SDLK_TAB), text("\t")}, {ord(9)}},
      {"shift+tab", {key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT)}, {ext(15)}},
      {"backspace", {key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {ord(8)}},
      {"ctrl+a, ctrl+c, ctrl+z",
       {key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), key(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL),
        key(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL)},
       {ord(1), ord(3), ord(26)}},
      {"ctrl+break is an empty key", {key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL)}, {ext(0)}},
      {"function keys",
       {key(SDL_SCANCODE_F1, SDLK_F1), key(SDL_SCANCODE_F10, SDLK_F10), key(SDL_SCANCODE_F11, SDLK_F11),
        key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)},
       {ext(59), ext(68), ext(133), ext(59)}},
      {"cursor keys",
       {key(SDL_SCANCODE_UP, SDLK_UP), key(SDL_SCANCODE_DOWN, SDLK_DOWN), key(SDL_SCANCODE_LEFT, SDLK_LEFT),
        key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), key(SDL_SCANCODE_HOME, SDLK_HOME), key(SDL_SCANCODE_END, SDLK_END),
        key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN),
        key(SDL_SCANCODE_INSERT, SDLK_INSERT), key(SDL_SCANCODE_DELETE, SDLK_DELETE)},
       {ext(72), ext(80), ext(75), ext(77), ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
      {"keypad, num lock off",
       {key(SDL_SCANCODE_KP_8, SDLK_KP_8), key(SDL_SCANCODE_KP_1, SDLK_KP_1), key(SDL_SCANCODE_KP_5, SDLK_KP_5),
        key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)},
       {ext(72), ext(79), ext(76), ext(83)}},
      {"keypad, num lock on",
       {key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8"), key(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), text("5")},
       {ord('8'), ord('5')}},
      {"alt+letters by layout",
       {key(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT), text("q"), key(SDL_SCANCODE_M, SDLK_m, KMOD_LALT),
        key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), key(SDL_SCANCODE_Z, SDLK_z, KMOD_LALT)},
       {ext(16), ext(50), ext(30), ext(44)}},
      {"alt+digits",
       {key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), key(SDL_SCANCODE_0, SDLK_0, KMOD_LALT)},
       {ext(120), ext(129)}},
      {"AltGr types its character", {key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), text("@")}, {ord('@')}},
      {"accented letter in code page 437", {key(SDL_SCANCODE_2, SDLK_2), text("\xC3\xA9")}, {ord(0x82)}},
      {"text of several characters", {text("ab\xC3\x9F")}, {ord('a'), ord('b'), ord(0xE1)}},
      {"characters the code page lacks", {text("\xE2\x82\xAC\xF0\x9F\x98\x80")}, {}},
      {"broken UTF-8 is skipped", {text("\x80x\xC3")}, {ord('x')}},
      {"modifier keys give nothing",
       {key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh WindowKeys inside run, so no state passes from one to the next.
    // Comparing whole lists makes an extra code fail as surely as a missing one.
    EXPECT_EQ(run(c.steps), c.expected);
  }
}

// The keys are fed by hand because run ignores the screenshot action that has to be checked here.
TEST(WindowKeys, PrintScreenAndF12TakeScreenshotsAndAreNoKeys) {
  std::vector<Code> got;
  // The scan code is stored unfiltered this time, though any call at all would fail the test.
  WindowKeys keys([&](uint8_t ascii, uint8_t scan) { got.emplace_back(ascii, scan); });
  // F12 comes twice in a row to show that a second press asks for another picture.
  for (auto [scancode, sym] : {std::pair{SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN},
                               std::pair{SDL_SCANCODE_F12, SDLK_F12}, std::pair{SDL_SCANCODE_F12, SDLK_F12}}) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    EXPECT_EQ(keys.keyDown(k), WindowKeys::Action::SCREENSHOT) << SDL_GetScancodeName(scancode);
  }
  EXPECT_TRUE(got.empty());
}

// Either Alt key works with Enter, even the right one, which as AltGr lets a letter key type its
// character.
TEST(WindowKeys, AltEnterTogglesFullScreenAndIsNoKey) {
  int toggles = 0;
  auto got = run({key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT),
                  key(SDL_SCANCODE_RETURN, SDLK_RETURN)},
                 &toggles);
  // Two of the three presses carry Alt. The plain Enter must not toggle, and it alone reaches the
  // game, as code 13.
  EXPECT_EQ(toggles, 2);
  EXPECT_EQ(got, std::vector<Code>{ord(13)});
}

}  // namespace
