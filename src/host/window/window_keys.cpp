#include "host/window/window_keys.h"

#include "host/pc/cp437.h"
#include "host/pc/key_codes.h"

namespace host {

namespace {

// The PC keyboard's scan codes of the letters a..z, which Alt+letter gives.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The extended keys, by their place on the keyboard (not the layout).
int extendedScan(SDL_Scancode key) {
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return SCAN_F1 + (key - SDL_SCANCODE_F1);
  switch (key) {
    case SDL_SCANCODE_F11: return SCAN_F11;
    case SDL_SCANCODE_F12: return SCAN_F12;
    case SDL_SCANCODE_UP: return SCAN_UP;
    case SDL_SCANCODE_DOWN: return SCAN_DOWN;
    case SDL_SCANCODE_LEFT: return SCAN_LEFT;
    case SDL_SCANCODE_RIGHT: return SCAN_RIGHT;
    case SDL_SCANCODE_HOME: return SCAN_HOME;
    case SDL_SCANCODE_END: return SCAN_END;
    case SDL_SCANCODE_PAGEUP: return SCAN_PGUP;
    case SDL_SCANCODE_PAGEDOWN: return SCAN_PGDN;
    case SDL_SCANCODE_INSERT: return SCAN_INS;
    case SDL_SCANCODE_DELETE: return SCAN_DEL;
    default: return -1;
  }
}

// The keypad's keys with Num Lock off: the cursor keys they carry.
int keypadScan(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_KP_7: return SCAN_HOME;
    case SDL_SCANCODE_KP_8: return SCAN_UP;
    case SDL_SCANCODE_KP_9: return SCAN_PGUP;
    case SDL_SCANCODE_KP_4: return SCAN_LEFT;
    case SDL_SCANCODE_KP_5: return SCAN_CENTRE;
    case SDL_SCANCODE_KP_6: return SCAN_RIGHT;
    case SDL_SCANCODE_KP_1: return SCAN_END;
    case SDL_SCANCODE_KP_2: return SCAN_DOWN;
    case SDL_SCANCODE_KP_3: return SCAN_PGDN;
    case SDL_SCANCODE_KP_0: return SCAN_INS;
    case SDL_SCANCODE_KP_PERIOD: return SCAN_DEL;
    default: return -1;
  }
}

// The letter a key stands for in the host's layout (0 for none), falling
// back on its place for layouts without Latin letters.
int letterOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<int>(key.sym - SDLK_a);
  if (key.sym < 128) return -1;
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) return key.scancode - SDL_SCANCODE_A;
  return -1;
}

}  // namespace

WindowKeys::Action WindowKeys::keyDown(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // Only the left Alt key makes Alt combinations: on many layouts the right
  // one is AltGr, which types characters (AltGr+Q is "@" on a German
  // keyboard), and those must reach the game as typed.
  const bool alt = (key.mod & KMOD_LALT) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  textTaken_ = true;

  // The BIOS never put Print Screen into the keyboard buffer, so the port
  // takes it for its screenshots (by its place, or by the key the layout
  // names so).
  if (key.scancode == SDL_SCANCODE_PRINTSCREEN || key.sym == SDLK_PRINTSCREEN) return Action::SCREENSHOT;
#ifdef __EMSCRIPTEN__
  // Most systems keep Print Screen from a browser's pages; there F12 does it.
  if (key.scancode == SDL_SCANCODE_F12) return Action::SCREENSHOT;
#endif

  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (key.mod & KMOD_ALT) return Action::TOGGLE_FULL_SCREEN;
      ordinary(KEY_ENTER);
      return Action::NONE;
    case SDL_SCANCODE_ESCAPE: ordinary(KEY_ESC); return Action::NONE;
    case SDL_SCANCODE_BACKSPACE: ordinary(KEY_BACKSPACE); return Action::NONE;
    case SDL_SCANCODE_SPACE: ordinary(KEY_SPACE); return Action::NONE;
    case SDL_SCANCODE_TAB:
      if (shift) {
        extended(SCAN_SHIFT_TAB);
      } else {
        ordinary(KEY_TAB);
      }
      return Action::NONE;
    case SDL_SCANCODE_PAUSE:
      // Ctrl+Break puts an empty key (0, then 0) into the buffer, as the
      // BIOS did; it never ends the program.
      if (ctrl) extended(0);
      return Action::NONE;
    default: break;
  }

  // Modifiers do not change the extended keys: Shift+F1 opens the help like
  // F1, Ctrl+Left steers like Left, as a player holding a key expects.
  if (int scan = extendedScan(key.scancode); scan >= 0) {
    extended(static_cast<uint8_t>(scan));
    return Action::NONE;
  }
  if (int scan = keypadScan(key.scancode); scan >= 0) {
    if (key.mod & KMOD_NUM) {
      textTaken_ = false;  // the digit or point comes as text
    } else {
      extended(static_cast<uint8_t>(scan));
    }
    return Action::NONE;
  }

  if (alt) {
    // Alt+letter gives the letter's scan code, Alt+1..9, 0 the BIOS's
    // codes 120..129; any other Alt combination gives nothing.
    if (int letter = letterOf(key); letter >= 0) {
      extended(LETTER_SCAN[letter]);
    } else if (key.sym >= SDLK_1 && key.sym <= SDLK_9) {
      extended(static_cast<uint8_t>(120 + (key.sym - SDLK_1)));
    } else if (key.sym == SDLK_0) {
      extended(129);
    }
    return Action::NONE;
  }
  if (ctrl) {
    if (int letter = letterOf(key); letter >= 0) {
      ordinary(static_cast<uint8_t>(1 + letter));  // Ctrl+C is 3, an ordinary key
      return Action::NONE;
    }
  }
  // Everything else types a character, or nothing.
  textTaken_ = false;
  return Action::NONE;
}

void WindowKeys::text(const char* utf8) {
  if (textTaken_) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t c = *p++;
    int more = 0;
    if (c >= 0xF0) {
      c &= 0x07, more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F, more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F, more = 1;
    } else if (c >= 0x80) {
      continue;  // a stray continuation byte
    }
    for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
    if (more > 0) continue;  // cut short
    if (c == ' ') continue;  // Space comes from its key event
    if (c > 32 && c < 127) {
      ordinary(static_cast<uint8_t>(c));
    } else if (uint8_t code = cp437FromUnicode(c); code != 0) {
      ordinary(code);
    }
    // Characters the PC's code page lacks cannot be typed.
  }
}

}  // namespace host
