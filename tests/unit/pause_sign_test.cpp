// The pause sign: the host's copy of the picture dimmed, the sign in its
// middle, whatever the picture's size.
#include "host/window/pause_sign.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PauseSign, DimsThePictureAndSignsItsMiddle) {
  struct Case {
    const char* label;
    int width, height, signW, signH;
  };
  for (const Case& c : {Case{"graphics", 320, 200, 56, 24}, Case{"text screen", 720, 400, 112, 48}}) {
    SCOPED_TRACE(c.label);
    std::vector<uint32_t> rgb(static_cast<size_t>(c.width) * c.height, 0xFF8040);
    host::drawPauseSign(rgb, c.width, c.height);
    // For 320x200 this gives left = (320 - 56) / 2 = 132 and top = (200 - 24) / 2 = 88.
    const int left = (c.width - c.signW) / 2, top = (c.height - c.signH) / 2;
    // The value fits a quarter plus an eighth of each channel, both rounded down: FF gives 63 + 31
    // = 94 = 5E, where 255 * 3 / 8 would give 95.
    EXPECT_EQ(rgb[0], 0x5E3018u) << "a corner is dimmed to 3/8";
    EXPECT_EQ(rgb[static_cast<size_t>(top - 1) * c.width + c.width / 2], 0x5E3018u) << "just above the sign";
    EXPECT_EQ(rgb[static_cast<size_t>(top) * c.width + left], 0xFFFFFFu) << "the frame's corner";
    EXPECT_EQ(rgb[static_cast<size_t>(top + c.signH - 1) * c.width + left + c.signW - 1], 0xFFFFFFu);
    EXPECT_EQ(rgb[static_cast<size_t>(top + c.signH) * c.width + left + c.signW], 0x5E3018u) << "just past it";
    int letters = 0;
    // Two pixels are left out on each side so that the white frame does not count as letters; the
    // 56x24 sign then needs more than 134 white ones.
    for (int y = top + 2; y < top + c.signH - 2; ++y)
      for (int x = left + 2; x < left + c.signW - 2; ++x)
        letters += rgb[static_cast<size_t>(y) * c.width + x] == 0xFFFFFF;
    EXPECT_GT(letters, c.signW * c.signH / 10) << "the word is written in it";
  }
}

TEST(PauseSign, APictureTooSmallForTheSignIsOnlyDimmed) {
  std::vector<uint32_t> rgb(40 * 10, 0xFFFFFF);
  host::drawPauseSign(rgb, 40, 10);
  for (uint32_t p : rgb) ASSERT_EQ(p, 0x5E5E5Eu);
  std::vector<uint32_t> shortOne(10);
  // The size asks for 64000 pixels and the vector has 10, so drawing by the size would write past
  // its end.
  host::drawPauseSign(shortOne, 320, 200);  // fewer pixels than the size says: left alone
  EXPECT_EQ(shortOne, std::vector<uint32_t>(10));
}

}  // namespace
