// The palette plan: initColours, the sprite colours and the ramp.
#include <gtest/gtest.h>

#include <array>

#include "gfx/palette.h"
#include "gfx/screen.h"

namespace {

using Rgb = std::array<int, 3>;

// Widens the three channels to int so that they compare directly with the Rgb tables below. The
// cast keeps only the low byte of the entry, so callers stay within 0 to 255.
Rgb dac(int entry) {
  uint8_t r = 0, g = 0, b = 0;
  getPaletteEntry(static_cast<uint8_t>(entry), r, g, b);
  return {r, g, b};
}

// Puts a known colour in all 256 entries before the code under test runs; an entry that still
// reads MARK afterwards was left alone. The three literals must stay equal to MARK.
void markAll() {
  for (int e = 0; e < 256; ++e) setPaletteEntry(static_cast<uint8_t>(e), 1, 2, 3);
}

constexpr Rgb MARK{1, 2, 3};

TEST(GfxPalette, RampBrightnessRisesAndFallsInEachHalf) {
  // Each pair is a position and its brightness. Within a half the value climbs from 0 to 49, then
  // falls as 99 minus the position, so 75 gives 24. Positions outside 0 to 199 give 0.
  const int cases[][2] = {{0, 0},    {49, 49}, {50, 49}, {99, 0},  {100, 0}, {149, 49},
                          {150, 49}, {199, 0}, {25, 25}, {75, 24}, {200, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(rampBrightness(c[0]), c[1]) << c[0];
}

TEST(GfxPalette, InitColoursWritesItsEntriesOnly) {
  markAll();
  // Starts the table reversed. 199 - k never equals k for a whole k, so the last check passes only
  // if each element was rewritten.
  for (int k = 0; k < 200; ++k) rowColours.RowColourTable[k] = static_cast<uint8_t>(199 - k);
  initColours();

  // Entries of equal brightness share a colour: 169 is 19 steps into its falling part, 49 - 19 =
  // 30, so it matches entry 30. Red is half the brightness rounded down, green the brightness
  // itself, blue 14 more.
  const std::pair<int, Rgb> expected[] = {
      {49, {24, 49, 63}}, {50, {24, 49, 63}},  {149, {24, 49, 63}}, {150, {24, 49, 63}},
      {0, {0, 0, 14}},    {99, {0, 0, 14}},    {100, {0, 0, 14}},   {199, {0, 0, 14}},
      {30, {15, 30, 44}}, {169, {15, 30, 44}}, {201, {20, 4, 24}},  {206, {48, 19, 54}},
      {208, {8, 8, 8}},   {213, {48, 48, 48}}, {214, {32, 32, 4}},  {219, {32, 52, 24}},
  };
  for (const auto& [entry, rgb] : expected) EXPECT_EQ(dac(entry), rgb) << entry;
  for (int e : {200, 207}) EXPECT_EQ(dac(e), MARK) << e;
  for (int e = 220; e < 256; ++e) EXPECT_EQ(dac(e), MARK) << e;
  for (int k = 0; k < 200; ++k) EXPECT_EQ(rowColours.RowColourTable[k], k);
}

TEST(GfxPalette, SpriteColoursAreEntries220To247) {
  markAll();
  writeSpriteColours();
  const std::pair<int, Rgb> expected[] = {
      {220, {0, 0, 0}},    {221, {48, 24, 0}},  {224, {63, 48, 40}}, {225, {32, 16, 0}},
      {230, {62, 56, 28}}, {231, {63, 63, 47}}, {236, {63, 35, 7}},  {237, {43, 2, 2}},
      {242, {63, 32, 32}}, {243, {32, 0, 0}},   {246, {63, 32, 32}}, {247, {63, 56, 56}},
  };
  for (const auto& [entry, rgb] : expected) EXPECT_EQ(dac(entry), rgb) << entry;
  EXPECT_EQ(dac(219), MARK);
  for (int e = 248; e < 256; ++e) EXPECT_EQ(dac(e), MARK) << e;
}

TEST(GfxPalette, PlannedColourCoversThePlanAndNothingElse) {
  for (int e = -1; e <= 256; ++e) {
    // 99 lies above the DAC's limit of 63, so a channel that a planned entry leaves unset fails
    // the range checks.
    uint8_t r = 99, g = 99, b = 99;
    const bool planned = plannedColour(e, r, g, b);
    const bool inPlan = (e >= 0 && e <= 247 && e != 200 && e != 207);
    EXPECT_EQ(planned, inPlan) << e;
    if (planned) {
      EXPECT_LE(r, 63);
      EXPECT_LE(g, 63);
      EXPECT_LE(b, 63);
    }
  }
  // What the tools get is what the game writes.
  initColours();
  // Both writers have to run before the comparison, since initColours stops at 219 and the sprite
  // colours begin at 220.
  writeSpriteColours();
  for (int e = 0; e <= 247; ++e) {
    uint8_t r = 0, g = 0, b = 0;
    if (plannedColour(e, r, g, b)) {
      EXPECT_EQ(dac(e), (Rgb{r, g, b})) << e;
    }
  }
}

}  // namespace
