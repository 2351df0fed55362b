// The window draws only the rows of the page that changed since its last
// picture. Over a real game (the title's wipes and fades, play with the hero
// walking and picking up letters, the quit and its fade), taken retrace by
// retrace from the virtual machine, the picture drawn so stays equal, pixel
// for pixel, to the picture drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "host/window/picture_scaler.h"

namespace {

using host::PictureScaler;
using host::Scaling;

TEST(ChangedRows, DrawingChangedRowsEqualsDrawingTheWholePictureOverAGame) {
  const int firstPlay = 420, lastPlay = 760;
  std::string script = std::string(START_GAME);
  for (int n = 1; n <= 120; ++n) script += "at " + std::to_string(n) + " snap f" + std::to_string(n) + "\n";
  script += "at 430 key Right\nat 480 key Down\nat 540 key PgUp\nat 600 key Left\nat 660 key Up\nat 700 key Esc\n";
  script += "at 720 key y\n";
  for (int n = firstPlay; n <= lastPlay; ++n)
    script += "at " + std::to_string(n) + " snap f" + std::to_string(n) + "\n";
  script += "at " + std::to_string(lastPlay + 1) + " end\n";
  RunOptions o;
  o.script = script;
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 250) << run.err;

  // Graphics frames only: the credits come in text mode, which is drawn whole.
  std::vector<VgaSnap> frames;
  for (int n = 1; n <= lastPlay; ++n)
    if ((n <= 120 || n >= firstPlay) && fs::exists(run.capture / ("f" + std::to_string(n) + ".vga")))
      frames.push_back(run.vga("f" + std::to_string(n)));
  ASSERT_GT(frames.size(), 400u);

  struct Case {
    int w, h;
    Scaling scaling;
  };
  for (const Case& c :
       {Case{960, 720, Scaling::SHARP}, Case{1440, 1080, Scaling::SHARP}, Case{1001, 751, Scaling::SHARP},
        Case{700, 500, Scaling::NEAREST}, Case{1280, 1000, Scaling::INTEGER}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " scaling " +
                 std::to_string(static_cast<int>(c.scaling)));
    PictureScaler whole, rows;
    whole.configure(320, 200, c.w, c.h, c.scaling);
    rows.configure(320, 200, c.w, c.h, c.scaling);
    std::vector<uint32_t> want(static_cast<size_t>(c.w) * c.h), got(want.size(), 0x123456);
    int partial = 0, untouched = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const VgaSnap& f = frames[i];
      uint32_t palette[256];
      for (int e = 0; e < 256; ++e) {
        uint32_t rgb = 0;
        for (int k = 0; k < 3; ++k) rgb = rgb << 8 | static_cast<uint32_t>(f.dac[e][k] << 2 | f.dac[e][k] >> 4);
        palette[e] = rgb;
      }
      whole.drawPage(f.page.data(), palette, want.data(), c.w);
      host::ColumnMask changed[200];
      if (i == 0) {
        rows.drawPage(f.page.data(), palette, got.data(), c.w);
      } else {
        const VgaSnap& before = frames[i - 1];
        const bool newPalette = std::memcmp(f.dac, before.dac, sizeof f.dac) != 0;
        const int marked = host::markChangedParts(f.page.data(), before.page.data(), 320, 200, newPalette, changed);
        const std::vector<PictureScaler::Rows> drawn =
            rows.drawChangedParts(f.page.data(), palette, changed, got.data(), c.w);
        int drawnRows = 0;
        for (const PictureScaler::Rows& r : drawn) drawnRows += r.last - r.first;
        if (marked > 0 && marked < 200) ++partial;
        if (marked == 0) {
          ++untouched;
          EXPECT_TRUE(drawn.empty()) << "frame " << i << ": nothing changed, nothing is drawn";
        }
        EXPECT_LE(drawnRows, c.h);
      }
      const auto differ = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
      ASSERT_EQ(differ, static_cast<long>(got.size()))
          << "frame " << i << ": first differs at " << differ % c.w << "," << differ / c.w;
    }
    EXPECT_GT(partial, 100) << "most frames of play change only some rows";
    EXPECT_GT(untouched, 0) << "some frames change nothing";
  }
}

}  // namespace
