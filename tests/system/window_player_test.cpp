// The window machine as a player who never read the README meets it, under a
// virtual X server with openbox in its default configuration: F12 for the
// screenshots the desktop's Print Screen takes away, Pause to hold the game
// in place. Skipped where the X tools are missing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "harness.h"
#include "window_harness.h"

namespace {

// The mean brightness (0..255) of a dump, and the share of its middle
// tenth that is pure white.
double brightness(const Dump& d) {
  double sum = 0;
  for (uint32_t p : d.rgb) sum += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0;
  return d.rgb.empty() ? 0 : sum / static_cast<double>(d.rgb.size());
}

double whiteInTheMiddle(const Dump& d) {
  int white = 0, all = 0;
  for (int y = d.height * 9 / 20; y < d.height * 11 / 20; ++y)
    for (int x = d.width * 2 / 5; x < d.width * 3 / 5; ++x, ++all) white += d.at(x, y) == 0xFFFFFF;
  return all ? static_cast<double>(white) / all : 0;
}

// Into play: past the title and the intro page, the window focused.
const char* const INTO_PLAY = R"(
start_wm
start_focused "$@"
sleep 3
for i in 1 2 3; do xdotool key space; sleep 0.5; done
sleep 1
)";

TEST(WindowPlayer, F12SavesTheScreenshotsWhilePrintScreenGoesToTheDesktop) {
  NEED_X_TOOLS();
  XRun run = underX(std::string("set -- --screenshot-dir=\"$DIR/shots\"\n") + INTO_PLAY + R"(
xdotool key Print
sleep 1
xdotool key F12
sleep 1
stop_game
)");
  fs::path asIs, wide;
  ASSERT_NO_FATAL_FAILURE(savedScreenshot(run, asIs, wide));
  EXPECT_EQ(asIs.parent_path(), run.dir / "shots") << "into the folder asked for";
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  EXPECT_TRUE(readPng(asIs, w, h, rgb) && w == 320 && h == 200) << asIs;
  EXPECT_TRUE(readPng(wide, w, h, rgb) && w == 1280 && h == 960) << wide;
  const std::string out = readFile(run.dir / "out.txt");
  const std::regex saved("screenshot saved");
  EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), saved), std::sregex_iterator()), 1)
      << "openbox keeps Print Screen; F12 alone reached the game\n"
      << out;
}

TEST(WindowPlayer, PauseHoldsTheGameInPlaceAndSaysSo) {
  NEED_X_TOOLS();
  // The Pause key holds the game and lets it go; the pad's Guide button
  // holds it too (the test pad moves only while the game's clock does, so
  // the key lets it go).
  XRun run = underX(std::string(R"(cat > "$DIR/pad.txt" <<'PAD'
at 900 press guide
at 906 release guide
PAD
GAME_ENV="QUORBLEX_STATS=$DIR/stats.txt QUORBLEX_TEST_PAD=$DIR/pad.txt"
)") + INTO_PLAY + R"(
xwd -silent -id $w > "$DIR/playing.xwd"
xdotool key Pause
sleep 0.5
xwd -silent -id $w > "$DIR/paused1.xwd"
xdotool key Right
sleep 2
xwd -silent -id $w > "$DIR/paused2.xwd"
xdotool key Pause
sleep 1
xwd -silent -id $w > "$DIR/resumed.xwd"
sleep 6
xwd -silent -id $w > "$DIR/guide.xwd"
sleep 1
xdotool key Pause
sleep 1
stop_game
)");
  ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
  Dump playing, paused1, paused2, resumed, guide;
  ASSERT_TRUE(readDump(run.dir / "playing.xwd", playing) && readDump(run.dir / "paused1.xwd", paused1) &&
              readDump(run.dir / "paused2.xwd", paused2) && readDump(run.dir / "resumed.xwd", resumed) &&
              readDump(run.dir / "guide.xwd", guide));
  EXPECT_TRUE(paused1.rgb == paused2.rgb) << "the picture stands while paused";
  EXPECT_LT(brightness(paused1), brightness(playing) * 0.6) << "dimmed";
  EXPECT_GT(whiteInTheMiddle(paused1), 0.05) << "the sign in the middle";
  EXPECT_LT(whiteInTheMiddle(resumed), 0.02) << "gone again";
  EXPECT_FALSE(resumed.rgb == paused2.rgb) << "the game goes on";
  EXPECT_GT(whiteInTheMiddle(guide), 0.05) << "Guide paused it";

  auto stats = readStats(run.dir / "stats.txt");
  ASSERT_TRUE(stats.count("retraces")) << readFile(run.dir / "stats.txt");
  EXPECT_EQ(stats["pauses"], 2) << readFile(run.dir / "stats.txt");
  EXPECT_GE(stats["paused_seconds"], 3.5) << readFile(run.dir / "stats.txt");
  EXPECT_EQ(stats["sound_samples_while_paused"], 0) << "the sound is held";
  // Every retrace of the game's time met once: none skipped or repeated
  // across the pauses (a machine under load may be catching up at the end).
  EXPECT_NEAR(stats["retraces"], stats["seconds"] * 70.086, 18) << readFile(run.dir / "stats.txt");
  EXPECT_LT(stats["lost"], 100) << readFile(run.dir / "stats.txt");
}

TEST(WindowPlayer, AMissingDataFileIsExplainedInADialog) {
  NEED_X_TOOLS();
  // Started elsewhere than its data, with a data folder that is not there:
  // the dialog waits for the player, who closes it.
  XRun run = underX(R"(
mkdir -p "$DIR/elsewhere"
cd "$DIR/elsewhere"
start_wm
start_game --data="$DIR/no-data"
for i in $(seq 100); do
  dialog=$(xwininfo -root -tree | grep -o '0x[0-9a-f]* "Quorblexia: the game stopped"' | head -n 1)
  [ -n "$dialog" ] && break
  sleep 0.2
done
echo "dialog: $dialog"
sleep 1
xwd -silent -root > "$DIR/dialog.xwd"
xdotool key Return
finish_game 10
)");
  EXPECT_EQ(run.status, 2) << run.log;
  EXPECT_TRUE(std::regex_search(run.log, std::regex("dialog: 0x"))) << "no dialog\n" << run.log;
  Dump screen;
  ASSERT_TRUE(readDump(run.dir / "dialog.xwd", screen));
  EXPECT_GT(brightness(screen), 5) << "something is drawn on the black desktop";
  const std::string err = readFile(run.dir / "err.txt");
  EXPECT_EQ(err.rfind("Runtime error 002 at loadPictureFile.\n", 0), 0u) << "the game's own line first\n" << err;
  EXPECT_NE(err.find("quorblex.pic is missing"), std::string::npos) << err;
  EXPECT_NE(err.find("  " + (run.dir / "elsewhere").string() + "\n  " + (run.dir / "no-data").string() + "\n"),
            std::string::npos)
      << "the folders in the order searched\n"
      << err;
}

TEST(WindowPlayer, RemappedKeysAndPadButtonsDriveTheGame) {
  NEED_X_TOOLS();
  // The arrows on WASD; the pad's Y closes the eyes, and A no longer does.
  XRun run = underX(R"(mkdir -p "$DIR/config/quorblex"
cat > "$DIR/config/quorblex/quorblex.conf" <<'CONF'
[keys]
up = W
left = A
down = S
right = D
[pad]
eyes = y
CONF
cat > "$DIR/pad.txt" <<'PAD'
at 250 press y
at 256 release y
at 410 press a
at 416 release a
PAD
GAME_ENV="QUORBLEX_STATS=$DIR/stats.txt QUORBLEX_TEST_PAD=$DIR/pad.txt"
start_wm
start_focused
sleep 8
for k in d w a s; do xdotool key $k; sleep 0.3; done
sleep 0.5
stop_game
)");
  ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
  EXPECT_EQ(readFile(run.dir / "err.txt"), "") << "every line taken";
  EXPECT_EQ(readStatLines(run.dir / "stats.txt")["keys"], "32 0:77 0:72 0:75 0:80")
      << "Y the eyes (Space), A nothing, then D W A S as right, up, left, down";
}

TEST(WindowPlayer, TheWindowOpensWhereItWasWhenThatStillFits) {
  NEED_X_TOOLS();
  XRun run = underX(R"X(
start_wm
open_game first
xdotool windowmove --sync $w 40 20
sleep 0.5
echo "moved: $(xdotool getwindowgeometry $w | grep Position)"
stop_game
open_game second
stop_game
sed -i 's/^window_position = .*/window_position = 900,700/' "$DIR/config/quorblex/quorblex.conf"
open_game third
stop_game
)X");
  std::smatch moved, second, third;
  ASSERT_TRUE(std::regex_search(run.log, moved, std::regex("moved: +Position: (\\d+),(\\d+)"))) << run.log;
  ASSERT_TRUE(std::regex_search(run.log, second, std::regex("second: +Position: (\\d+),(\\d+)"))) << run.log;
  ASSERT_TRUE(std::regex_search(run.log, third, std::regex("third: +Position: (\\d+),(\\d+)"))) << run.log;
  EXPECT_EQ(second[1], moved[1]) << "where it was left\n" << run.log;
  EXPECT_EQ(second[2], moved[2]) << "where it was left\n" << run.log;
  // 900,700 would put most of a 960 x 720 window off the 1024 x 768 screen.
  EXPECT_LT(std::stoi(third[1]), 200) << "in the middle instead\n" << run.log;
  EXPECT_LT(std::stoi(third[2]), 200) << "in the middle instead\n" << run.log;
}

TEST(WindowPlayer, IntegerScalingKeepsFourThreeOnFullHd) {
  NEED_X_TOOLS();
  XRun run = underX(std::string("set -- --scaling=integer\n") + INTO_PLAY + R"(
xdotool getwindowgeometry $w
xwd -silent -id $w > "$DIR/window.xwd"
stop_game
)",
                    "1920x1080x24");
  ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
  EXPECT_NE(run.log.find("Geometry: 1280x1000"), std::string::npos) << "a window that holds 4 by 5\n" << run.log;
  Dump d;
  ASSERT_TRUE(readDump(run.dir / "window.xwd", d));
  // The picture's extent: the pixels that are not the borders' black,
  // along the middle row and column.
  int left = -1, right = -1, top = -1, bottom = -1;
  for (int x = 0; x < d.width; ++x)
    if (d.at(x, d.height / 2) != 0) {
      if (left < 0) left = x;
      right = x;
    }
  for (int y = 0; y < d.height; ++y)
    if (d.at(d.width / 2, y) != 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  const double w = right - left + 1, h = bottom - top + 1;
  EXPECT_NEAR(w / h, 4.0 / 3.0, 0.06) << w << " x " << h;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1000);
}

}  // namespace
