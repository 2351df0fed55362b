// The window machine as a desktop program under a virtual X server with a
// window manager: it stops while its window is left, opens as its settings
// and options say, remembers its window, and saves screenshots. Skipped where
// the X tools are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "harness.h"
#include "window_harness.h"

namespace {

bool haveXTools() {
  for (const char* tool : {"xvfb-run", "perl", "xdotool", "xwd", "openbox", "xmessage"})
    if (!haveCommand(tool)) return false;
  return true;
}

#define NEED_X_TOOLS() \
  if (!haveXTools()) GTEST_SKIP() << "needs xvfb-run, perl, xdotool, xwd, openbox and xmessage"

std::map<std::string, double> readStats(const fs::path& path) {
  std::map<std::string, double> stats;
  std::ifstream in(path);
  std::string name;
  double value = 0;
  while (in >> name >> value) stats[name] = value;
  return stats;
}

bool sameDump(const fs::path& a, const fs::path& b) {
  Dump x, y;
  return readDump(a, x) && readDump(b, y) && x.width == y.width && x.height == y.height && x.rgb == y.rgb;
}

// The script's steps shared by the tests: the window manager, the game, its
// window in $w, and another window to leave it for in $other.
const char* const START_WITH_ANOTHER_WINDOW = R"(
start_wm
start_game "$@"
w=$(timeout 30 xdotool search --sync --name '^Quorblexia$' | head -n 1)
xmessage -geometry +0+0 another window > /dev/null 2>&1 &
other=$(timeout 10 xdotool search --sync --name '^xmessage$' | head -n 1)
xdotool windowactivate --sync $w
)";

TEST(WindowDesktop, LeavingTheWindowStopsTheGameWhereItIs) {
  NEED_X_TOOLS();
  struct Case {
    const char* label;
    const char* args;
    bool pauses;
  };
  for (const Case& c : {Case{"pause on focus loss (the default)", "", true},
                        Case{"turned off", "--no-pause", false}}) {
    SCOPED_TRACE(c.label);
    XRun run = underX(std::string("GAME_ENV=\"QUORBLEX_STATS=$DIR/stats.txt\"\nset -- ") + c.args +
                      START_WITH_ANOTHER_WINDOW + R"(
# Into play: past the title and the intro page.
for i in 1 2 3 4 5 6 7 8; do xdotool key space; sleep 0.4; done
sleep 0.5
xdotool windowactivate --sync $other
sleep 0.5
xwd -silent -id $w > "$DIR/away1.xwd"
sleep 2
xwd -silent -id $w > "$DIR/away2.xwd"
xdotool windowactivate --sync $w
sleep 1
xwd -silent -id $w > "$DIR/back.xwd"
xdotool windowminimize --sync $w
sleep 2
xdotool windowactivate --sync $w
sleep 1
kill -TERM $game
finish_game 10
)");
    ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
    const bool stood = sameDump(run.dir / "away1.xwd", run.dir / "away2.xwd");
    EXPECT_EQ(stood, c.pauses) << "the picture stands still exactly when the game pauses";
    EXPECT_FALSE(sameDump(run.dir / "away2.xwd", run.dir / "back.xwd")) << "the game goes on after";
    auto stats = readStats(run.dir / "stats.txt");
    ASSERT_TRUE(stats.count("retraces")) << readFile(run.dir / "stats.txt");
    // The game's time is real time less the pauses, and every retrace of it
    // was met once: none skipped or repeated across a pause.
    EXPECT_NEAR(stats["retraces"], stats["seconds"] * 70.086, 8) << readFile(run.dir / "stats.txt");
    EXPECT_EQ(stats["lost"], 0);
    if (c.pauses) {
      EXPECT_GE(stats["pauses"], 2) << "focus loss and minimising each pause";
      EXPECT_GE(stats["paused_seconds"], 4.0) << readFile(run.dir / "stats.txt");
      EXPECT_EQ(stats["sound_samples_while_paused"], 0) << "the sound stands still meanwhile";
    } else {
      EXPECT_EQ(stats["pauses"], 0);
    }
  }
}

}  // namespace
