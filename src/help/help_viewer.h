// The scrolling help viewer (F1).
#pragma once

#include <cstdint>

constexpr int HELP_LINES = 56;
// Lines 0..55, each at most 60 characters.
extern const char* const HelpText[HELP_LINES];

extern const uint8_t CursorMask[64];

void showHelp();
void drawMouseCursor();
void eraseMouseCursor();
