// Inside the host layer: the VGA's power-on tables and the text screen's
// colour mapping, shared by the video calls and the display.
#pragma once

#include <cstdint>

namespace host {

// The 256 entries the video BIOS loads on a mode-13h set: the 16 text
// colours, 16 greys, 216 hues in three strengths and three saturations, and
// eight black entries (248..255).
void loadGraphicsPalette(uint8_t dac[256][3]);

// The 64 EGA colours the video BIOS loads on a mode-3 set (entries 64..255
// are left black). Through the attribute controller text colour c shows DAC
// entry textColourDac(c).
void loadTextPalette(uint8_t dac[256][3]);

// The attribute controller's default map from a 4-bit text colour to the DAC:
// 0..5 and 7 to themselves, 6 (brown) to 20, 8..15 to 56..63.
inline uint8_t textColourDac(uint8_t colour) {
  colour &= 0x0F;
  if (colour == 6) return 20;
  return colour < 8 ? colour : static_cast<uint8_t>(56 + (colour - 8));
}

}  // namespace host
