// The window machine as a desktop program under a virtual X server with a
// window manager: it stops while its window is left, opens as its settings
// and options say, remembers its window, and saves screenshots. Skipped where
// the X tools are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "harness.h"
#include "window_harness.h"

namespace {

bool sameDump(const fs::path& a, const fs::path& b) {
  Dump x, y;
  return readDump(a, x) && readDump(b, y) && x.width == y.width && x.height == y.height && x.rgb == y.rgb;
}

// The script's steps shared by the tests: the window manager, the game, its
// window in $w, and another window to leave it for in $other.
const char* const START_WITH_ANOTHER_WINDOW = R"(
start_wm
start_game "$@"
find_window
xmessage -geometry +0+0 another window > /dev/null 2>&1 &
other=$(timeout 10 xdotool search --sync --name '^xmessage$' | head -n 1)
xdotool windowactivate --sync $w
)";

// The game started with the script's arguments and focused, then past the
// title to the intro page.
const char* const INTO_THE_INTRO = R"(
start_focused "$@"
sleep 4
xdotool key space
sleep 1.5
)";

// Retraces the window machine may be behind real time and still catch up.
constexpr double CATCHING_UP = 18;

TEST(WindowDesktop, LeavingTheWindowStopsTheGameWhereItIs) {
  NEED_X_TOOLS();
  struct Case {
    const char* label;
    const char* args;
    bool pauses;
  };
  for (const Case& c : {Case{"pause on focus loss (the default)", "", true}, Case{"turned off", "--no-pause", false}}) {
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
stop_game
)");
    ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
    const bool stood = sameDump(run.dir / "away1.xwd", run.dir / "away2.xwd");
    EXPECT_EQ(stood, c.pauses) << "the picture stands still exactly when the game pauses";
    EXPECT_FALSE(sameDump(run.dir / "away2.xwd", run.dir / "back.xwd")) << "the game goes on after";
    auto stats = readStats(run.dir / "stats.txt");
    ASSERT_TRUE(stats.count("retraces")) << readFile(run.dir / "stats.txt");
    // The game's time is real time less the pauses, and every retrace of it
    // was met once: none skipped or repeated across a pause. (A machine
    // under load may be catching up when it is switched off, by at most the
    // quarter of a second it catches up at all.)
    EXPECT_NEAR(stats["retraces"], stats["seconds"] * 70.086, CATCHING_UP) << readFile(run.dir / "stats.txt");
    // Time away that the clock did not take out would be met afterwards as
    // a stall of seconds (140 retraces and more given up); a machine under
    // load may stall a little.
    EXPECT_LT(stats["lost"], 100) << readFile(run.dir / "stats.txt");
    if (c.pauses) {
      EXPECT_GE(stats["pauses"], 2) << "focus loss and minimising each pause";
      EXPECT_GE(stats["paused_seconds"], 4.0) << readFile(run.dir / "stats.txt");
      EXPECT_EQ(stats["sound_samples_while_paused"], 0) << "the sound stands still meanwhile";
    } else {
      EXPECT_EQ(stats["pauses"], 0);
    }
  }
}

// The extent of the picture in a window dump: the first and last pixels that
// are not the black of the borders along the middle row and column.
struct Extent {
  int left = -1, right = -1, top = -1, bottom = -1;
};

Extent pictureExtent(const Dump& d) {
  Extent e;
  for (int x = 0; x < d.width; ++x)
    if (d.at(x, d.height / 2) != 0) {
      if (e.left < 0) e.left = x;
      e.right = x;
    }
  for (int y = 0; y < d.height; ++y)
    if (d.at(d.width / 2, y) != 0) {
      if (e.top < 0) e.top = y;
      e.bottom = y;
    }
  return e;
}

struct OpenCase {
  const char* label;
  const char* file;  // the port's settings file before the run; null for none
  const char* args;
  int width, height;  // the window
  int areaW, areaH;   // the picture in it, centred
  bool reported;      // a line about the settings file on standard error
};

class WindowOpens : public testing::TestWithParam<OpenCase> {};

TEST_P(WindowOpens, AsTheSettingsAndOptionsSay) {
  NEED_X_TOOLS();
  const OpenCase& c = GetParam();
  std::string body = "mkdir -p \"$DIR/config/quorblex\"\n";
  if (c.file)
    body += "printf '%s' '" + std::string(c.file) + "' > \"$DIR/config/quorblex/quorblex.conf\"\n" +
            "cp \"$DIR/config/quorblex/quorblex.conf\" \"$DIR/before.conf\"\n";
  body += std::string("set -- ") + c.args + "\nstart_wm\n" + INTO_THE_INTRO + R"(
xdotool getwindowgeometry $w
xwd -silent -id $w > "$DIR/window.xwd"
stop_game
)";
  XRun run = underX(body);
  const std::string err = readFile(run.dir / "err.txt");
  ASSERT_EQ(run.status, 143) << run.log << err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.log, m, std::regex("Geometry: (\\d+)x(\\d+)"))) << run.log;
  EXPECT_EQ(std::stoi(m[1]), c.width) << run.log;
  EXPECT_EQ(std::stoi(m[2]), c.height) << run.log;

  Dump dump;
  ASSERT_TRUE(readDump(run.dir / "window.xwd", dump));
  const Extent e = pictureExtent(dump);
  const int left = (c.width - c.areaW) / 2, top = (c.height - c.areaH) / 2;
  EXPECT_NEAR(e.left, left, 1);
  EXPECT_NEAR(e.right, left + c.areaW - 1, 1);
  EXPECT_NEAR(e.top, top, 1);
  EXPECT_NEAR(e.bottom, top + c.areaH - 1, 1);

  EXPECT_EQ(err.find("quorblex.conf") != std::string::npos, c.reported) << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), c.reported ? 1 : 0) << err;
  const fs::path conf = run.dir / "config" / "quorblex" / "quorblex.conf";
  if (c.reported) {
    EXPECT_EQ(readFile(conf), readFile(run.dir / "before.conf")) << "a broken file is left as it was";
  } else {
    EXPECT_NE(readFile(conf).find("scaling = "), std::string::npos) << "written whole, with every key";
  }
  if (std::string(c.args).find("--window-size") != std::string::npos) {
    EXPECT_NE(readFile(conf).find("window_size = 2\n"), std::string::npos) << "options are not written back";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOpens,
    testing::Values(OpenCase{"Defaults", nullptr, "", 960, 720, 960, 720, false},
                    OpenCase{"AScale", "window_size = 2\n", "", 640, 480, 640, 480, false},
                    OpenCase{"OptionsOverTheFile", "window_size = 2\nscaling = nearest\n",
                             "--window-size=1000x700 --scaling=integer", 1000, 700, 960, 600, false},
                    OpenCase{"Nearest", "scaling = nearest\nwindow_size = 1000x700\n", "", 1000, 700, 933, 700, false},
                    OpenCase{"SquarePixels", "aspect = square\nwindow_size = 1000x700\n", "", 1000, 700, 1000, 625,
                             false},
                    OpenCase{"FullScreen", "full_screen = yes\n", "", 1024, 768, 1024, 768, false},
                    OpenCase{"WindowOverFullScreen", "full_screen = yes\n", "--window", 960, 720, 960, 720, false},
                    OpenCase{"BrokenFileGivesTheDefaults", "full_screen = yes\nwindow_size = huge\n", "", 960, 720, 960,
                             720, true}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

TEST(WindowDesktop, RemembersItsWindowBetweenRuns) {
  NEED_X_TOOLS();
  XRun run = underX(R"X(
start_wm
open_game first
xdotool windowsize --sync $w 800 600
sleep 1
stop_game
open_game second
xdotool windowactivate --sync $w
xdotool key alt+Return
sleep 1
stop_game
open_game third
stop_game
)X");
  EXPECT_NE(run.log.find("second:   Geometry: 800x600"), std::string::npos) << "the size it was given\n" << run.log;
  EXPECT_NE(run.log.find("third:   Geometry: 1024x768"), std::string::npos) << "full screen again\n" << run.log;
  const std::string conf = readFile(run.dir / "config" / "quorblex" / "quorblex.conf");
  EXPECT_NE(conf.find("full_screen = yes\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("window_size = 800x600\n"), std::string::npos) << "the window's size, not the screen's\n" << conf;
}

TEST(WindowDesktop, PrintScreenSavesWhatTheVirtualMachineSnaps) {
  NEED_X_TOOLS();
  RunOptions o;
  o.script = "at 250 key Space\nat 400 snap intro\nat 420 end\n";
  GameRun snap = runGame(o);
  ASSERT_EQ(snap.status, 250) << snap.err;

  // No window manager here: the one the tests use keeps Print Screen for
  // itself, as desktops often do.
  XRun run = underX(std::string(INTO_THE_INTRO) + R"(
xdotool key Print
sleep 0.5
stop_game
)");
  fs::path asIs, wide;
  ASSERT_NO_FATAL_FAILURE(savedScreenshot(run, asIs, wide));
  EXPECT_EQ(asIs.parent_path(), run.dir / "pictures") << "into XDG_PICTURES_DIR";
  EXPECT_TRUE(std::regex_match(asIs.filename().string(), std::regex("quorblex-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.png")))
      << asIs;

  int w = 0, h = 0, sw = 0, sh = 0, ww = 0, wh = 0;
  std::vector<uint32_t> shot, expected, large;
  ASSERT_TRUE(readPng(asIs, w, h, shot));
  ASSERT_TRUE(readPng(snap.capture / "intro.png", sw, sh, expected));
  ASSERT_TRUE(readPng(wide, ww, wh, large));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_TRUE(shot == expected) << "the same pixels as the virtual machine's snap";
  ASSERT_EQ(ww, 1280);
  ASSERT_EQ(wh, 960);
  // At 4:3 each picture pixel is a block 4 wide and 4.8 high; its middle
  // holds the pixel's own colour.
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (large[static_cast<size_t>(y * 48 / 10 + 2) * 1280 + x * 4 + 2] != shot[static_cast<size_t>(y) * 320 + x])
        ++differing;
  EXPECT_EQ(differing, 0);
}

TEST(WindowDesktop, AVirtualPadPlaysAWholeGame) {
  NEED_X_TOOLS();
  const std::string pad =
      "at 250 press a\nat 256 release a\n"              // past the title
      "at 410 press a\nat 416 release a\n"              // and the intro page
      "at 480 axis leftx 32767\nat 520 axis leftx 0\n"  // right
      "at 560 press dpdown\nat 580 press dpleft\nat 590 release dpdown\nat 600 release dpleft\n"
      "at 650 axis leftx -30000\nat 650 axis lefty -30000\nat 680 axis leftx 0\nat 680 axis lefty 0\n"
      "at 720 press a\nat 726 release a\n"  // eyes closed
      "at 760 press x\nat 840 release x\n"  // a dash, held: it repeats
      "at 900 press y\nat 906 release y\n"  // help
      "at 1000 press dpdown\nat 1006 release dpdown\n"
      "at 1100 press start\nat 1106 release start\n"  // and out of it
      "at 1200 press start\nat 1206 release start\n"  // quit? no
      "at 1260 press leftshoulder\nat 1266 press b\nat 1272 release b\nat 1278 release leftshoulder\n"
      "at 1300 unplug\nat 1320 plug\n"                                // pulled out and back in
      "at 1350 press rightshoulder\nat 1356 release rightshoulder\n"  // speed menu: normal
      "at 1400 press leftshoulder\nat 1406 press dpup\nat 1412 release dpup\nat 1418 release leftshoulder\n"
      "at 1500 press start\nat 1506 release start\n"  // quit? yes
      "at 1560 press leftshoulder\nat 1566 press a\nat 1572 release a\nat 1578 release leftshoulder\n"
      "at 2790 press b\nat 2796 release b\n"  // the high-score table's name: none
      "at 2840 press a\nat 2846 release a\n"  // past the table
      "at 2880 press leftshoulder\nat 2886 press b\nat 2892 release b\nat 2898 release leftshoulder\n";  // again? no
  XRun run = underX("cat > \"$DIR/pad.txt\" <<'PAD'\n" + pad +
                    "PAD\nGAME_ENV=\"QUORBLEX_STATS=$DIR/stats.txt QUORBLEX_TEST_PAD=$DIR/pad.txt "
                    "QUORBLEX_SEED=1\"\nstart_game\nfinish_game 90\n");
  EXPECT_EQ(run.signal, 0) << run.log;
  EXPECT_EQ(run.status, 0) << run.log << readFile(run.dir / "err.txt");
  EXPECT_NE(readFile(run.dir / "out.txt").find("Zentrova"), std::string::npos) << "through the credits";
  std::string keys = readStatLines(run.dir / "stats.txt")["keys"];
  // Held directions and dashes repeat; the order of the keys is what the pad gave.
  std::istringstream words(keys);
  std::vector<std::string> order;
  int dashes = 0;
  for (std::string k; words >> k;) {
    if (k == "9") ++dashes;
    const bool repeats = k == "9" || k.rfind("0:7", 0) == 0 || k.rfind("0:8", 0) == 0;
    if (order.empty() || order.back() != k || !repeats) order.push_back(k);
  }
  std::string joined;
  for (const std::string& k : order) joined += k + " ";
  EXPECT_EQ(joined, "32 32 0:77 0:80 0:79 0:75 0:71 32 9 0:59 0:80 27 27 110 0:61 49 27 121 13 32 110 ")
      << "title, intro, right, down, down-left, left, up-left, eyes, dash, help, scroll, out, quit? no, speed 1, "
         "quit? yes, no name, the table, again? no\n"
      << keys;
  EXPECT_GE(dashes, 3) << "the held dash repeats";
  EXPECT_EQ(readStats(run.dir / "stats.txt")["pads_plugged"], 2) << "plugged in at the start and again";
}

TEST(WindowDesktop, WithoutASoundDeviceOneLineSaysSoAndNothingElse) {
  NEED_X_TOOLS();
  // A sound library asked for a device it does not have complains on
  // standard error at length; the player sees the one line.
  XRun run = underX(R"(
GAME_ENV="SDL_AUDIODRIVER=alsa AUDIODEV=quorblex_no_such_device"
start_game
sleep 2
stop_game
)");
  EXPECT_EQ(run.status, 143) << run.log;
  EXPECT_EQ(readFile(run.dir / "err.txt"), "quorblex: no sound device opens; the game plays silently\n");
}

TEST(WindowDesktop, ASoundDeviceThatGoesIsLetGoAndTheNextTaken) {
  NEED_X_TOOLS();
  // With the music on; the device goes in the middle of the title and a new
  // one comes a few seconds later, as SDL tells it.
  XRun run = underX(R"(
printf 'sound=\r\non\r\n' > "$DIR/drive_c/zentrova/quorblex/quorblex.cfg"
cat > "$DIR/pad.txt" <<'PAD'
at 150 sound-lost
at 350 sound-found
PAD
GAME_ENV="QUORBLEX_STATS=$DIR/stats.txt QUORBLEX_TEST_PAD=$DIR/pad.txt"
start_game
sleep 7
stop_game
)");
  EXPECT_EQ(run.status, 143) << run.log;
  EXPECT_EQ(readFile(run.dir / "err.txt"), "") << "nothing said, nothing failed";
  auto stats = readStats(run.dir / "stats.txt");
  EXPECT_EQ(stats["sound_devices"], 2) << readFile(run.dir / "stats.txt");
  EXPECT_NEAR(stats["retraces"], stats["seconds"] * 70.086, CATCHING_UP) << "the game went on meanwhile";
}

}  // namespace
