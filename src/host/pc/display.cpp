// What the display shows: the graphics page through the DAC, or the text
// screen drawn with the 8 x 16 font in 9 x 16 cells.
#include <zlib.h>

#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/pc/vga_tables.h"

namespace host {

// Turns the shared host state into pixels, plain text lines and a checksum. Drawing follows the
// current mode, taking colours from the DAC for both the page and the text cells. The checksum
// hashes the raw state, not the drawn pixels, and folds in two running sums that the note
// functions extend, so the order of those calls matters.
extern const uint8_t TEXT_FONT[256][16];

namespace {

// The DAC's 6-bit components as 8-bit true colour, rounded.
uint32_t dacColour(const uint8_t entry[3]) {
  // Adding 31, just under half of 63, rounds to the nearest value: 32 gives 8191 / 63 = 130, where
  // plain division would give 129, and 63 still gives 255.
  auto wide = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) * 255 + 31) / 63); };
  return wide(entry[0]) << 16 | wide(entry[1]) << 8 | wide(entry[2]);
}

void renderText(const HostState& s, uint32_t* out) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const TextCell& cell = s.text[row][column];
      // Bit 7 of the attribute is the blink bit, not a bright background;
      // characters are drawn steady.
      uint32_t fg = dacColour(s.dac[textColourDac(cell.attribute & 0x0F)]);
      uint32_t bg = dacColour(s.dac[textColourDac((cell.attribute >> 4) & 0x07)]);
      // The line-drawing characters run on into the ninth column.
      bool extend = cell.character >= 0xC0 && cell.character <= 0xDF;
      const uint8_t* glyph = TEXT_FONT[cell.character];
      for (int y = 0; y < 16; ++y) {
        // Row 1, column 2, y 3 starts at (16 + 3) * 720 + 18 = 13698.
        uint32_t* px = out + (row * 16 + y) * 720 + column * 9;
        uint8_t bits = glyph[y];
        for (int x = 0; x < 8; ++x) px[x] = (bits & (0x80 >> x)) ? fg : bg;
        // Bit 0 is the glyph's rightmost pixel, so repeating it joins horizontal lines across
        // neighbouring cells.
        px[8] = (extend && (bits & 1)) ? fg : bg;
      }
    }
}

}  // namespace

void displayPalette(uint32_t palette[256]) {
  const HostState& s = state();
  for (int i = 0; i < 256; ++i) palette[i] = dacColour(s.dac[i]);
}

void renderDisplay(std::vector<uint32_t>& rgb, int& width, int& height) {
  const HostState& s = state();
  if (s.mode == VIDEO_MODE_GRAPHICS) {
    width = 320;
    height = 200;
    uint32_t palette[256];
    displayPalette(palette);
    rgb.resize(64000);
    for (int i = 0; i < 64000; ++i) rgb[i] = palette[VIDEO_PAGE[i]];
  } else {
    width = 720;
    height = 400;
    rgb.resize(720 * 400);
    renderText(s, rgb.data());
  }
}

namespace {
uLong toneCheck = crc32(0, nullptr, 0);
uLong musicCheck = crc32(0, nullptr, 0);

uLong addTime(uLong sum, Nanos t) {
  uint8_t bytes[8];
  // Low byte first by shifting, so the sum does not depend on the host's byte order.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(t >> (8 * i));
  return crc32(sum, bytes, sizeof bytes);
}

uLong addSum(uLong sum, uLong part) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(part), static_cast<uint8_t>(part >> 8),
                            static_cast<uint8_t>(part >> 16), static_cast<uint8_t>(part >> 24)};
  return crc32(sum, bytes, sizeof bytes);
}
}  // namespace

void noteToneChange(Nanos t, uint16_t hz) {
  const uint8_t frequency[2] = {static_cast<uint8_t>(hz), static_cast<uint8_t>(hz >> 8)};
  toneCheck = crc32(addTime(toneCheck, t), frequency, sizeof frequency);
}

void noteMusicCall(Nanos t, std::string_view call) {
  musicCheck = addTime(musicCheck, t);
  musicCheck = crc32(musicCheck, reinterpret_cast<const Bytef*>(call.data()), static_cast<uInt>(call.size()));
}

uint32_t displayAndSoundCheck() {
  const HostState& s = state();
  uLong sum = crc32(0, &s.mode, 1);
  if (s.mode == VIDEO_MODE_GRAPHICS) {
    sum = crc32(sum, VIDEO_PAGE, sizeof VIDEO_PAGE);
  } else {
    for (const auto& row : s.text)
      for (const TextCell& cell : row) {
        // Hashing a two-byte copy fixes the order and keeps the struct's layout out of the sum.
        const uint8_t bytes[2] = {cell.character, cell.attribute};
        sum = crc32(sum, bytes, 2);
      }
  }
  sum = crc32(sum, &s.dac[0][0], sizeof s.dac);
  // The running sums are only read here, so asking for the checksum does not disturb later ones.
  return static_cast<uint32_t>(addSum(addSum(sum, toneCheck), musicCheck));
}

std::vector<std::string> textScreenLines() {
  const HostState& s = state();
  std::vector<std::string> lines;
  lines.reserve(25);
  for (const auto& row : s.text) {
    std::string line;
    for (const auto& cell : row) line += cell.character ? static_cast<char>(cell.character) : ' ';
    // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace host
