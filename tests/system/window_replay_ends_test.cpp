// Window runs recorded and replayed: ended each way (the game's own exit,
// the close button, SIGTERM, SIGINT), each replays with the recorded status
// on both machines and an edited one is out of step; and the help viewer's
// pointer is in every picture the window shows, as in the virtual
// machine's snaps of the same retraces.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "replay_support.h"
#include "window_harness.h"

namespace {

bool haveXTools() {
  for (const char* tool : {"xvfb-run", "perl", "xdotool", "xwd", "openbox"})
    if (!haveCommand(tool)) return false;
  return true;
}

// The status finish_game reported on the line that begins with label.
int statusOf(const std::string& log, const std::string& label) {
  const std::size_t at = log.find("\n" + label + " status=");
  int status = -1, signal = -1;
  if (at == std::string::npos ||
      std::sscanf(log.c_str() + at + label.size() + 2, "status=%d signal=%d", &status, &signal) != 2)
    return -1;
  return signal == 0 ? status : -1;
}

TEST(WindowReplayEnds, EachEndReplaysWithItsStatusOnBothMachines) {
  if (!haveXTools()) GTEST_SKIP() << "needs xvfb-run, perl, xdotool, xwd and openbox";
  const XRun run = underX(R"sh(
start_wm
echo
for how in game close TERM INT; do
  start_game --record "$DIR/$how.replay"
  find_window
  xdotool windowfocus --sync "$w"
  sleep 3.4; xdotool key space; sleep 2.3; xdotool key space; sleep 0.7
  xdotool key Left; sleep 0.4; xdotool key Tab; sleep 0.3
  case $how in
    game) quit_game ;;
    close) xdotool key alt+F4 ;;
    *) kill -$how $game ;;
  esac
  finish_game 25 | sed "s/^/$how /"
done
for how in game close TERM INT; do
  start_game --replay "$DIR/$how.replay"
  finish_game 40 | sed "s/^/replay-$how /"
  cp "$DIR/err.txt" "$DIR/replay-$how.err"
done
)sh");
  struct End {
    const char* how;
    int status;
    const char* exitLine;
  };
  for (const End& end : {End{"game", 0, "\n# exit game 0 "}, End{"close", 0, "\n# exit close 0 "},
                         End{"TERM", 143, "\n# exit end 143 "}, End{"INT", 130, "\n# exit end 130 "}}) {
    SCOPED_TRACE(end.how);
    const std::string text = readFile(run.dir / (std::string(end.how) + ".replay"));
    EXPECT_EQ(statusOf(run.log, end.how), end.status) << run.log;
    EXPECT_NE(text.find(end.exitLine), std::string::npos)
        << text.substr(text.size() - std::min<std::size_t>(300, text.size()));
    EXPECT_EQ(statusOf(run.log, std::string("replay-") + end.how), end.status)
        << "the window's replay ends as the run did\n"
        << run.log << readFile(run.dir / ("replay-" + std::string(end.how) + ".err"));
    EXPECT_EQ(readFile(run.dir / ("replay-" + std::string(end.how) + ".err")), "");
    GameRun again = replay(text);
    EXPECT_EQ(again.status, end.status) << "the virtual machine's replay ends as the run did\n" << again.err;

    // An F1 twenty retraces before the end: the last check, or the one at
    // the end, sees the help.
    if (end.status == 0 && std::string(end.how) == "game") continue;
    std::vector<std::string> lines = linesOf(text);
    const std::size_t ending = lineStarting(lines, "# exit ") - 1;
    ASSERT_LT(ending, lines.size());
    const int endsAt = std::atoi(lines[ending].c_str() + 3);
    std::size_t before = ending;
    while (before > 0 && std::atoi(lines[before - 1].c_str() + 3) >= endsAt - 20) --before;
    lines.insert(lines.begin() + static_cast<long>(before), "at " + std::to_string(endsAt - 20) + " key F1");
    GameRun edited = replay(resealed(lines));
    EXPECT_EQ(edited.status, 247) << edited.err;
    EXPECT_NE(edited.err.find("the display or the sound differ"), std::string::npos) << edited.err;
  }
  if (!HasFailure()) fs::remove_all(run.dir);
}

// The pointer at picture pixel (x, y) of a 960 x 720 window: the centre of
// the window pixels that stand for it.
uint32_t windowPixel(const Dump& dump, int x, int y) { return dump.at(x * 3 + 1, y * 36 / 10 + 1); }

uint32_t snapPixel(const VgaSnap& snap, int x, int y) {
  const uint8_t* e = snap.dac[snap.pixel(x, y)];
  auto wide = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) * 255 + 31) / 63); };
  return wide(e[0]) << 16 | wide(e[1]) << 8 | wide(e[2]);
}

bool near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > 40) return false;
  return true;
}

TEST(WindowReplayEnds, TheHelpViewersPointerIsInEveryPicture) {
  if (!haveXTools()) GTEST_SKIP() << "needs xvfb-run, perl, xdotool, xwd and openbox";
  const XRun run = underX(R"sh(
start_game --record "$DIR/help.replay"
find_window
xdotool windowfocus --sync "$w"
sleep 3.4; xdotool key space; sleep 2.3; xdotool key space; sleep 0.7
xdotool key F1; sleep 1
xdotool mousemove --window "$w" 450 330; sleep 1
for i in $(seq -w 1 30); do xwd -silent -id "$w" > "$DIR/shot$i.xwd"; sleep "0.0$((RANDOM % 10))"; done
xdotool key Escape; sleep 0.5
quit_game
finish_game 25
)sh");
  ASSERT_EQ(run.status, 0) << run.log << readFile(run.dir / "err.txt");
  ASSERT_EQ(run.signal, 0) << run.log;
  const std::string text = readFile(run.dir / "help.replay");
  // Where the pointer came to rest, and a retrace after it, in the help.
  int retrace = -1, x = -1, y = -1;
  for (const std::string& line : linesOf(text)) {
    int r = 0, px = 0, py = 0;
    char buttons[8];
    if (std::sscanf(line.c_str(), "at %d mouse %d %d %7s", &r, &px, &py, buttons) == 4) {
      retrace = r;
      x = px;
      y = py;
    }
  }
  ASSERT_GE(retrace, 0) << text;
  GameRun snapped = replay(text, "at " + std::to_string(retrace + 30) + " snap help\n");
  ASSERT_EQ(snapped.status, 0) << snapped.err;
  const VgaSnap snap = snapped.vga("help");
  int shown = 0;
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "shot%02d.xwd", i);
    Dump dump;
    ASSERT_TRUE(readDump(run.dir / name, dump)) << name;
    ASSERT_EQ(dump.width, 960);
    ASSERT_EQ(dump.height, 720);
    int differ = 0;
    for (int dy = -2; dy < 10; ++dy)
      for (int dx = -2; dx < 10; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || px >= 320 || py < 0 || py >= 200) continue;
        if (!near(windowPixel(dump, px, py), snapPixel(snap, px, py))) ++differ;
      }
    if (differ == 0) ++shown;
    EXPECT_EQ(differ, 0) << name << ": the pointer and what lies around it, as the snap shows them";
  }
  EXPECT_EQ(shown, 30);
  if (!HasFailure()) fs::remove_all(run.dir);
}

}  // namespace
