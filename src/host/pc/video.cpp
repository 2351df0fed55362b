// Video: the mode-13h page, the DAC, the retrace and the console's text screen.
#include <cstdio>
#include <cstring>

#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/pc/vga_tables.h"

uint8_t VIDEO_PAGE[64000];

namespace host {

void loadGraphicsPalette(uint8_t dac[256][3]) {
  static constexpr uint8_t TEXT16[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr uint8_t GREYS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Each hue ring runs through five component levels from its low to its high
  // value: strong, medium and dim rings, each fully, half and little saturated.
  static constexpr uint8_t RING_LEVELS[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                                {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                                {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Level index of red, green and blue for the 24 hues, blue round to blue.
  static constexpr uint8_t HUES[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                          {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                          {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                          {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  for (int i = 0; i < 16; ++i) std::memcpy(dac[i], TEXT16[i], 3);
  for (int i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = GREYS[i];
  for (int ring = 0; ring < 9; ++ring)
    for (int hue = 0; hue < 24; ++hue)
      for (int c = 0; c < 3; ++c) dac[32 + ring * 24 + hue][c] = RING_LEVELS[ring][HUES[hue][c]];
  std::memset(dac[248], 0, 8 * 3);
}

void loadTextPalette(uint8_t dac[256][3]) {
  std::memset(dac, 0, 256 * 3);
  // EGA colour bits: 0 blue, 1 green, 2 red at 2/3; 3, 4, 5 the same at 1/3.
  for (int i = 0; i < 64; ++i) {
    dac[i][0] = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[i][1] = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[i][2] = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
}

namespace {

void clearTextScreen(HostState& s) {
  for (auto& row : s.text)
    for (auto& cell : row) cell = TextCell{};
  s.cursorRow = 0;
  s.cursorColumn = 0;
}

void scrollUp(HostState& s) {
  std::memmove(&s.text[0], &s.text[1], sizeof(s.text[0]) * 24);
  for (auto& cell : s.text[24]) cell = TextCell{};
}

void lineFeed(HostState& s) {
  if (++s.cursorRow > 24) {
    scrollUp(s);
    s.cursorRow = 24;
  }
}

void newLine(HostState& s) {
  s.cursorColumn = 0;
  lineFeed(s);
}

// One character through the console, as DOS's teletype output takes it:
// carriage return, line feed, backspace and tab move the cursor, the bell is
// silent, everything else is drawn; the line wraps at column 80.
void putConsoleChar(HostState& s, uint8_t c) {
  switch (c) {
    case '\r': s.cursorColumn = 0; return;
    case '\n': lineFeed(s); return;
    case '\b':
      if (s.cursorColumn > 0) --s.cursorColumn;
      return;
    case '\a': return;
    case '\t':
      do putConsoleChar(s, ' ');
      while (s.cursorColumn % 8 != 0);
      return;
    default: break;
  }
  s.text[s.cursorRow][s.cursorColumn] = TextCell{c, s.textAttribute};
  if (++s.cursorColumn >= 80) newLine(s);
}

}  // namespace

}  // namespace host

void hostSetVideoMode(uint8_t mode) {
  auto& s = host::state();
  if (mode == VIDEO_MODE_GRAPHICS) {
    s.mode = mode;
    host::loadGraphicsPalette(s.dac);
    std::memset(VIDEO_PAGE, 0, sizeof VIDEO_PAGE);
    host::logEvent("mode 13h");
  } else if (mode == VIDEO_MODE_TEXT) {
    s.mode = mode;
    host::loadTextPalette(s.dac);
    host::clearTextScreen(s);
    host::logEvent("mode 3");
  } else {
    // The game uses modes 3 and 13h only; any other number leaves the
    // display as it is.
    return;
  }
  host::machine().displayChanged();
}

uint8_t hostVideoMode() { return host::state().mode; }

void hostSetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  auto& entry = host::state().dac[index];
  entry[0] = red & 63;
  entry[1] = green & 63;
  entry[2] = blue & 63;
  host::machine().displayChanged();
}

void hostGetDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const auto& entry = host::state().dac[index];
  red = entry[0];
  green = entry[1];
  blue = entry[2];
}

void hostWaitRetrace() {
  auto& m = host::machine();
  m.waitUntil(host::retraceStart(host::nextRetraceAfter(m.now())));
}

void hostPictureReady() { host::machine().pictureReady(); }

void hostDelay(uint16_t ms) {
  auto& m = host::machine();
  m.waitUntil(m.now() + static_cast<host::Nanos>(ms) * 1000000);
}

int hostConsoleWriteLine(std::string_view line) {
  auto& s = host::state();
  for (char c : line) host::putConsoleChar(s, static_cast<uint8_t>(c));
  host::newLine(s);
  host::logEvent("text " + std::string(line));
  host::machine().displayChanged();
  // The terminal copy keeps the lines after the program ends; the console
  // itself is the text screen, so a terminal that went away is no failure.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}
