// The window machine on a real (virtual) X display: the program opens its
// window, takes keys from the X server, shows the playfield, and ends cleanly
// by its own way out or by a signal. Skipped where the X tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "window_harness.h"

namespace {

TEST(WindowMachine, ShowsThePlayfieldAndQuitsThroughTheCredits) {
  if (!haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is missing (package xvfb)";
  if (!haveCommand("perl")) GTEST_SKIP() << "perl is missing";
  if (!haveCommand("xdotool")) GTEST_SKIP() << "xdotool is missing (package xdotool)";
  const bool dumps = haveCommand("xwd");
  XRun run = underX(R"(
start_game
find_window
echo "window=$window"
# Past the title and the intro page; in play a space closes the hero's
# eyes for about a second, so nothing is picked up before the quit.
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do xdotool key --window "$window" space; sleep 0.4; done
sleep 0.3
command -v xwd >/dev/null && xwd -silent -id "$window" > "$DIR/playfield.xwd"
# Esc opens the quit question, y answers it; again should a key have gone
# to something else.
for i in 1 2 3 4 5; do
  kill -0 $game 2>/dev/null || break
  xdotool key --window "$window" space Escape
  sleep 0.3
  xdotool type --window "$window" y
  sleep 2.5
done
finish_game 20
)");
  EXPECT_EQ(run.signal, 0) << run.log << readFile(run.dir / "err.txt");
  EXPECT_EQ(run.status, 0) << run.log << readFile(run.dir / "err.txt");
  EXPECT_NE(readFile(run.dir / "out.txt").find("Zentrova"), std::string::npos)
      << "the credit lines are written to the terminal";
  if (!dumps) return;

  Dump dump;
  ASSERT_TRUE(readDump(run.dir / "playfield.xwd", dump)) << run.log;
  EXPECT_EQ(dump.width, 960);
  EXPECT_EQ(dump.height, 720);
  // Inside the playfield (picture x 20..299, y 15..174, three window pixels
  // across and 3.6 down per picture pixel) the blue backdrop ramp dominates.
  int blue = 0, all = 0;
  for (int y = 15 * 36 / 10 + 4; y < 175 * 36 / 10 - 4; y += 3)
    for (int x = 20 * 3 + 3; x < 300 * 3 - 3; x += 3) {
      const uint32_t c = dump.rgb[static_cast<size_t>(y) * dump.width + x];
      const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      ++all;
      if (b > r + 20 && b >= g) ++blue;
    }
  EXPECT_GT(blue, all * 6 / 10) << blue << " of " << all << " pixels blue";
  fs::remove(run.dir / "playfield.xwd");
}

TEST(WindowMachine, SignalsSwitchItOff) {
  if (!haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is missing (package xvfb)";
  if (!haveCommand("perl")) GTEST_SKIP() << "perl is missing";
  struct Case {
    const char* signal;
    int status;
  };
  // SIGHUP: the terminal the game was started from closed.
  for (const Case& c : {Case{"TERM", 143}, Case{"INT", 130}, Case{"HUP", 129}}) {
    SCOPED_TRACE(c.signal);
    XRun run = underX(std::string(R"(
start_game
sleep 2
kill -)") + c.signal + R"( $game
finish_game 10
)");
    EXPECT_EQ(run.signal, 0) << "killed by the signal instead of ending by it\n" << run.log;
    EXPECT_EQ(run.status, c.status) << run.log << readFile(run.dir / "err.txt");
    EXPECT_TRUE(fs::exists(run.dir / "config" / "quorblex" / "quorblex.conf")) << "the port's settings written";
  }
}

}  // namespace
