// The spine on the virtual machine: start-up, the retrace-paced frame loop,
// the playfield's colours and the way out through the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <png.h>
#include <vector>

#include "harness.h"

namespace {

// Retrace n starts at n / 70.086 s; the log gives ms with three decimals.
std::string msOfRetrace(int64_t n) {
  int64_t ns = static_cast<int64_t>((static_cast<__int128>(n) * 1000000000000LL) / 70086);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ns / 1000) / 1000.0);
  return buf;
}

// The two colours of a text-mode snap: the background (the most frequent
// colour) and the text, as 6-bit DAC values read back from true colour.
struct TextColours {
  std::vector<int> background, text;
};

TextColours textSnapColours(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::map<uint32_t, int> counts;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) ++counts[rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]];
  std::vector<std::pair<int, uint32_t>> byCount;
  for (const auto& [colour, n] : counts) byCount.push_back({n, colour});
  std::sort(byCount.rbegin(), byCount.rend());
  auto sixBit = [](uint32_t c) {
    return std::vector<int>{static_cast<int>(((c >> 16) & 255) * 63 + 127) / 255,
                            static_cast<int>(((c >> 8) & 255) * 63 + 127) / 255,
                            static_cast<int>((c & 255) * 63 + 127) / 255};
  };
  TextColours t;
  if (byCount.size() > 0) t.background = sixBit(byCount[0].second);
  if (byCount.size() > 1) t.text = sixBit(byCount[1].second);
  return t;
}

std::string msText(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", ms);
  return buf;
}

TEST(Spine, KeysAreReadOnePerFrameAtTheRetrace) {
  RunOptions o;
  o.args = {"-f"};
  o.script = std::string(START_GAME) +
             "at 500 key 6\n"
             "at 600 key Down\n"
             "at 600 key 4\n"  // two keys in one frame: the second waits for the next
             "at 700 end\n";
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 250) << run.err;
  std::vector<GameEvent> keys = run.eventsStartingWith("key ");
  auto at = [&](const std::string& what) -> std::string {
    for (const auto& e : keys)
      if (e.what == what && e.ms > 7000) return msText(e.ms);
    return "missing";
  };
  EXPECT_EQ(at("key 54"), msOfRetrace(500)) << "a key is read by the frame that starts at its retrace";
  EXPECT_EQ(at("key 80"), msOfRetrace(600)) << "extended keys are read as 0 then the scan code";
  EXPECT_EQ(at("key 52"), msOfRetrace(601)) << "the second key of a frame waits for the next frame";
}

TEST(Spine, PlayfieldFrameAndBackgroundCycleOnePlacePerFrame) {
  RunOptions o;
  o.args = {"-f"};  // fast speed: no backdrop over the playfield
  o.script = std::string(START_GAME) + "at 600 snap a\nat 610 snap b\nat 620 end\n";
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 250) << run.err;
  VgaSnap a = run.vga("a"), b = run.vga("b");
  // Column 19 is the frame's left edge: |149 - background| of each row,
  // the background of row y being RowColourTable[y] = (y + n) mod 200.
  auto frameColour = [](int background) { return static_cast<uint8_t>(std::abs(149 - background)); };
  int shiftA = -1;
  for (int n = 0; n < 200 && shiftA < 0; ++n)
    if (a.pixel(19, 15) == frameColour((15 + n) % 200) && a.pixel(19, 16) == frameColour((16 + n) % 200)) shiftA = n;
  ASSERT_GE(shiftA, 0) << "the frame's left edge is not the recoloured background";
  for (int y = 15; y <= 174; ++y) {
    ASSERT_EQ(a.pixel(19, y), frameColour((y + shiftA) % 200)) << "frame edge at row " << y;
    ASSERT_EQ(b.pixel(19, y), frameColour((y + shiftA + 10) % 200))
        << "ten frames later the colours have moved up ten rows (row " << y << ")";
  }
  // The top and bottom edges are recoloured whole, corners included.
  for (int x = 19; x <= 300; ++x) {
    ASSERT_EQ(a.pixel(x, 14), frameColour((14 + shiftA) % 200)) << "top edge at x " << x;
    ASSERT_EQ(a.pixel(x, 175), frameColour((175 + shiftA) % 200)) << "bottom edge at x " << x;
  }
  // The ramp's palette: entry k has brightness b and the colour (b div 2, b, b + 14).
  for (int k = 0; k < 200; ++k) {
    int bright = k < 50 ? k : k < 100 ? 99 - k : k < 150 ? k - 100 : 199 - k;
    ASSERT_EQ(a.dac[k][0], bright / 2) << "entry " << k;
    ASSERT_EQ(a.dac[k][1], bright) << "entry " << k;
    ASSERT_EQ(a.dac[k][2], bright + 14) << "entry " << k;
  }
}

TEST(Spine, QuitWithScoreZeroGoesStraightToTheCredits) {
  RunOptions o;
  o.script = std::string(START_GAME) +
             "at 500 key Esc\nat 520 key Esc\nat 530 key y\nat 560 snap credits\n"
             "at 531 snap glow1\nat 594 snap glow64\nat 657 snap glow127\n";
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 0) << run.err << run.eventLog();
  const GameEvent* textMode = run.find("mode 3");
  ASSERT_NE(textMode, nullptr) << "the credits are shown in text mode";
  std::vector<GameEvent> lines = run.eventsStartingWith("text ");
  ASSERT_EQ(lines.size(), 7u) << "six credit lines and an empty one";
  EXPECT_EQ(lines.back().what, "text ");
  EXPECT_NE(run.out.find("Zentrova"), std::string::npos) << "the credits stay in the terminal";
  EXPECT_NE(run.text("credits").find("Zentrova"), std::string::npos) << "the credits are on the text screen";
  // The glow takes 128 retraces after the lines; then the program ends.
  const GameEvent* exitEvent = run.find("exit 0");
  ASSERT_NE(exitEvent, nullptr);
  double glowMs = exitEvent->ms - lines.back().ms;
  EXPECT_NEAR(glowMs, 128 * 1000.0 / 70.086, 1000.0 / 70.086 + 0.01) << "the credit glow lasts 128 retraces";
  EXPECT_EQ(run.find("music stop"), nullptr) << "no music was on";

  // The text mode starts in the retrace of the answer, so retrace 530 + n
  // shows the glow's step n: the background swells from (0, 0, 1) to
  // (16, 8, 32) half way and sinks again, while the bright white text fades.
  ASSERT_GE(textMode->ms, std::stod(msOfRetrace(530)));
  ASSERT_LT(textMode->ms, std::stod(msOfRetrace(531)));
  struct Step {
    const char* snap;
    std::vector<int> background, text;
  };
  const Step steps[] = {
      {"glow1", {0, 0, 1}, {63, 63, 63}}, {"glow64", {16, 8, 32}, {32, 32, 32}}, {"glow127", {0, 0, 1}, {0, 0, 0}}};
  for (const Step& s : steps) {
    const TextColours seen = textSnapColours(run.capture / (std::string(s.snap) + ".png"));
    EXPECT_EQ(seen.background, s.background) << s.snap;
    EXPECT_EQ(seen.text, s.text) << s.snap;
  }
}

}  // namespace
