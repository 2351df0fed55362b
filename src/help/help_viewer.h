// The scrolling help viewer (F1).
#pragma once

#include <array>
#include <cstdint>

#include "base/keyboard.h"
#include "game/play_state.h"

constexpr int HELP_LINES = 56;
// Lines 0..55, each at most 60 characters.
extern const char* const HelpText[HELP_LINES];

extern const uint8_t CursorMask[64];

// The scroll-bar icons: 11 x 11, byte dx + 11 * dy, each byte v drawn as
// palette colour 3 * v - 45.
constexpr int HELP_ICON_SIZE = 11;
using HelpIcon = std::array<uint8_t, HELP_ICON_SIZE * HELP_ICON_SIZE>;
extern const HelpIcon thumbIcon, upIcon, downIcon, closeIcon;

// The viewer while it is open.
struct HelpView {
  int16_t scrollPos;  // in pixels, 0..443; 0 at each opening
};
HelpView& helpView();
constexpr int16_t HELP_SCROLL_MAX = 443;

void showHelp();
void drawMouseCursor();
void eraseMouseCursor();

// One page of the viewer at scrollPos, composed in the back buffer and
// shown, the pointer drawn over it.
void drawHelpPage();
// The key a left click on the scroll bar stands for (27 close, 56 up,
// 50 down), or NO_KEY when no button is under a pressed left button.
KeyCode helpClickKey();
// The scroll position after one scroll key (50, 80 down; 56, 72 up).
int16_t scrolledPosition(int16_t position, KeyCode key, SpeedMode speed);
// The top row of the thumb at a scroll position.
int16_t thumbRow(int16_t position);
