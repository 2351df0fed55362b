// The title sequence and the backdrop on the virtual machine: what the screen
// shows at the end of each wipe stage and after the glow, when a key typed
// during the title is read, and in which speeds the logo waves behind play.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

bool isLogoColour(uint8_t c) { return c >= 201 && c <= 206; }

// The first and last rows of a snap's screen holding any pixel for which
// pred holds inside the given columns; (-1, -1) when there is none.
template <typename Pred>
std::pair<int, int> rowsWith(const VgaSnap& snap, int x0, int x1, Pred pred) {
  int first = -1, last = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = x0; x <= x1; ++x)
      if (pred(snap.pixel(x, y))) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

std::vector<int> dac(const VgaSnap& snap, int entry) {
  return {snap.dac[entry][0], snap.dac[entry][1], snap.dac[entry][2]};
}

TEST(SceneryTitle, WipeStagesAndGlowAsTheyAppearOnScreen) {
  // Normal speed: stage one ends with the 29th retrace, stage two with the
  // 89th; the glow then takes 1.6 s (to about retrace 201).
  RunOptions o;
  o.script = "at 29 snap stage1\nat 89 snap stage2\nat 215 snap glow\nat 230 end\n";
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 250) << run.err;

  const VgaSnap stage1 = run.vga("stage1");
  // The logo's top rows (back-buffer rows 80..136) fill screen rows 142..198.
  EXPECT_EQ(rowsWith(stage1, 0, 319, isLogoColour), std::make_pair(142, 182));
  EXPECT_EQ(dac(stage1, 201), (std::vector<int>{20, 4, 24})) << "the logo's colours are up before the wipe";
  EXPECT_EQ(dac(stage1, 255), (std::vector<int>{0, 0, 0}));

  const VgaSnap stage2 = run.vga("stage2");
  // The whole band at rows 22..67: the logo's 41 rows and five blank ones
  // that have wiped out its trail.
  EXPECT_EQ(rowsWith(stage2, 0, 319, isLogoColour), std::make_pair(22, 62));
  EXPECT_EQ(rowsWith(stage2, 0, 319, [](uint8_t c) { return c >= 231 && c <= 236; }), std::make_pair(-1, -1))
      << "no title word before the wipe is over";

  const VgaSnap glow = run.vga("glow");
  EXPECT_EQ(rowsWith(glow, 0, 319, isLogoColour), std::make_pair(22, 62));
  const auto title = rowsWith(glow, 0, 319, [](uint8_t c) { return c >= 231 && c <= 236; });
  EXPECT_GE(title.first, 100);
  EXPECT_LE(title.second, 123);
  const auto credit = rowsWith(glow, 125, 319, [](uint8_t c) { return c == 254 || c == 255; });
  EXPECT_GE(credit.first, 175);
  EXPECT_LE(credit.second, 185);
  EXPECT_EQ(dac(glow, 254), (std::vector<int>{16, 4, 20}));
  EXPECT_EQ(dac(glow, 255), (std::vector<int>{32, 8, 40}));
}

TEST(SceneryTitle, KeyTypedDuringTheWipeIsReadWhenTheWaitBegins) {
  struct Case {
    std::string args;
    int64_t keyAt;      // a retrace inside the wipe
    double waitFromMs;  // wipe plus glow
  };
  // Wipe retraces: 89 normal, 30 turbo; the glow is 16 x 100 ms.
  for (const Case& c : {Case{"", 20, 89 * 1000.0 / 70.086 + 1600}, Case{"-df", 10, 30 * 1000.0 / 70.086 + 1600}}) {
    RunOptions o;
    if (!c.args.empty()) o.args = {c.args};
    o.script = "at " + std::to_string(c.keyAt) + " key Space\nat 600 end\n";
    GameRun run = runGame(o);
    ASSERT_EQ(run.status, 250) << run.err;
    const GameEvent* key = run.find("key 32");
    ASSERT_NE(key, nullptr) << run.eventLog();
    EXPECT_NEAR(key->ms, c.waitFromMs, 2.0) << "args '" << c.args << "'";
  }
}

TEST(SceneryBackdrop, LogoWavesBehindPlayOnlyAtNormalSpeed) {
  struct Case {
    std::string args;
    bool logoDrawn;
  };
  for (const Case& c : {Case{"", true}, Case{"-f", false}, Case{"-df", false}}) {
    RunOptions o;
    if (!c.args.empty()) o.args = {c.args};
    o.script = std::string(START_GAME) + "at 520 snap play\nat 530 end\n";
    GameRun run = runGame(o);
    ASSERT_EQ(run.status, 250) << run.err;
    const VgaSnap play = run.vga("play");
    int logoPixels = 0;
    for (int y = 15; y <= 174; ++y)
      for (int x = 20; x <= 299; ++x) logoPixels += isLogoColour(play.pixel(x, y));
    if (c.logoDrawn)
      EXPECT_GT(logoPixels, 3000) << "args '" << c.args << "'";
    else
      EXPECT_EQ(logoPixels, 0) << "args '" << c.args << "'";
  }
}

}  // namespace
