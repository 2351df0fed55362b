// Replays: a run recorded with --record (on the virtual machine here, in a
// window under X below) plays again exactly with --replay, and a replay
// file that is damaged, cut short, of another version or out of step is
// reported in one line with its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "harness.h"
#include "replay_support.h"
#include "scoring_walk.h"
#include "temp_dir.h"
#include "window_harness.h"

namespace {

// A game with a high-score table already on drive C: the help viewer
// worked by keys and the mouse, a dash, a quit declined, the walk that
// scores, then the quit and a name for the table.
struct Recorded {
  GameRun run;
  std::string replay;
};

const Recorded& recorded() {
  // The static is filled by the first call and then shared, so the long game is played once per
  // process. Tests get it as const and edit copies.
  static Recorded r = [] {
    Recorded rec;
    const ScoringWalk walk = scoringWalk();
    RunOptions o;
    o.seed = walk.seed;
    o.driveC = freshScratchFolder("replay-drive");
    fs::create_directories(o.driveC / "zentrova" / "quorblex");
    std::ofstream(o.driveC / "zentrova" / "quorblex" / "quorblex.cfg", std::ios::binary) << "sound=\r\noff\r\n";
    // The explicit length keeps the zero bytes; without it the string would stop after "ZED" and
    // the table would be 4 bytes instead of 11.
    std::ofstream(o.driveC / "zentrova" / "quorblex" / "quorblex.top", std::ios::binary) << std::string(
        "\x03"
        "ZED\0\0\0\0\0"
        "\x05\x00",
        11);
    // No settings are passed through RunOptions, so that the game's first look finds the
    // quorblex.cfg written above, which the test below expects in the recording.
    o.settings = std::nullopt;
    // The name is that of the drive folder with ".replay" added, so the recording lies beside
    // drive C and not among the files the game can see.
    const fs::path file = o.driveC.string() + ".replay";
    // --record and its file stand between two of the game's own arguments, which lets the test
    // check that the recorder removes them and keeps "-f x".
    o.args = {"-f", "--record", file.string(), "x"};
    const int r0 = walk.retrace;
    auto at = [r0](int after, const std::string& what) {
      return "at " + std::to_string(r0 + after) + " " + what + "\n";
    };
    // Times count from r0, the end of the walk. The mouse event at 43 repeats the state set at 42
    // and is there to be left out of the recording. The Esc at 70 leaves the help viewer, the one
    // at 100 asks the quit question that "n" declines, and the one at 150 asks it again for "y".
    o.script = std::string(START_GAME) + steering(430, r0) + at(10, "key F1") + at(11, "key Tab") +
               at(40, "mouse 287 160 left") + at(42, "mouse 287 160 none") + at(43, "mouse 287 160 none") +
               at(70, "key Esc") + at(100, "key Esc") + at(120, "key n") + at(150, "key Esc") + at(152, "key y") +
               at(1350, "type abc") + at(1360, "key Enter") + at(1370, "key x") + at(1380, "key n");
    rec.run = runGame(o);
    rec.replay = readFile(file);
    fs::remove(file);
    return rec;
  }();
  return r;
}

TEST(Replay, ARecordedRunPlaysAgainExactly) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.err;
  const std::string& text = rec.replay;
  EXPECT_NE(text.find("\n# switches -f x\n"), std::string::npos) << "the game's arguments, not the host's";
  // The hex is the 11-byte table that recorded() put on the drive, so the recording holds what the
  // game found and not what it wrote later.
  EXPECT_NE(text.find(" zentrova/quorblex/quorblex.top file 035a454400000000000500\n"), std::string::npos)
      << "the table as the game found it";
  EXPECT_NE(text.find("\n# read 1 zentrova/quorblex/quorblex.cfg file 736f756e643d0d0a6f66660d0a\n"), std::string::npos)
      << "the settings as the game found them at its first look";
  EXPECT_NE(text.find("\n# folder zentrova/quorblex\n"), std::string::npos) << "drive C's folders at the start";
  EXPECT_EQ(text.find("\n# file "), std::string::npos) << "no file is recorded before the game opens it";
  EXPECT_NE(text.find("\n# data quorblex.w5 "), std::string::npos) << "the data files are named";
  EXPECT_NE(text.find("\n# wrote zentrova/quorblex/quorblex.top "), std::string::npos)
      << "the table the game wrote is named at the end";
  const int r0 = scoringWalk().retrace;
  // Both lines are searched as one string, so the release must directly follow the press, with no
  // line between them.
  EXPECT_NE(text.find("\nat " + std::to_string(r0 + 40) + " mouse 287 160 left\nat " + std::to_string(r0 + 42) +
                      " mouse 287 160 none\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("at " + std::to_string(r0 + 43) + " mouse"), std::string::npos)
      << "a mouse event that changes nothing is left out";
  EXPECT_NE(text.find("\nat 70 check "), std::string::npos);

  // The replay gets only the text: its drive C has to be rebuilt from the recording, since no
  // folder is passed.
  GameRun again = replay(text);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.eventLog(), rec.run.eventLog()) << "the same keys, tones, music and text at the same times";
  EXPECT_EQ(readFile(again.capture / "drive_c" / "zentrova" / "quorblex" / "quorblex.top"),
            readFile(rec.run.driveC / "zentrova" / "quorblex" / "quorblex.top"))
      << "the same high-score table, written to the replay's copy of drive C";
  // The literal is split because a hex escape takes every hex digit that follows, and A, B and C
  // would otherwise be read as part of "\x03".
  EXPECT_EQ(readFile(rec.run.driveC / "zentrova" / "quorblex" / "quorblex.top").substr(0, 4),
            "\x03"
            "ABC")
      << "the name went into the table";

  // A bug report: snaps added to the file, or given by a key script beside it.
  std::vector<std::string> lines = linesOf(text);
  // The lines are joined without a new seal. Snap lines belong neither to the count nor to the
  // CRC, so the old trailer must still match; status 0 below confirms it.
  lines.insert(lines.begin() + 12, "at 99 snap title  # where it shows");
  // r0 + 20 lies between the F1 at r0 + 10 and the Esc at r0 + 70, while the help viewer is open.
  GameRun report = replay(joined(lines), "at " + std::to_string(r0 + 20) + " snap in_help\n");
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_TRUE(fs::exists(report.capture / "title.vga"));
  EXPECT_TRUE(fs::exists(report.capture / "in_help.vga"));
}

TEST(Replay, BrokenFilesAreReportedInOneLine) {
  const std::string& text = recorded().replay;
  std::vector<std::string> lines = linesOf(text);
  // Edits without sealing again, unlike edited() in the tests of the ends, because a broken seal
  // is what several cases are about.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // Moves on from the middle to a line with a check, so that the cut file ends on one; some check
  // has to follow the middle for the loop to stop.
  std::size_t half = lines.size() / 2;
  while (lines[half].find(" check ") == std::string::npos) ++half;
  std::vector<std::string> firstHalf(lines.begin(), lines.begin() + static_cast<long>(half) + 1);
  const std::string seed = lines[lineStarting(lines, "# seed ")];

  // A changed key breaks the seal and gives 245. The version and seed cases are sealed again, so
  // that they get past that test to 244 and 247. The format cases are not, and still give 244: the
  // format counts before the seal. For the cut file the report must name the retrace in its last
  // line, so "at 1234 check ..." would give "1234".
  expectReports({
      {"a key changed", changed("key F1", "key F2"), 245, "damaged at line "},
      {"a line that cannot be read", changed("key F1", "kee F1"), 245, "unknown event \"kee\""},
      {"not a replay", "at 5 key a\n", 245, "not a replay"},
      {"cut off", joined(firstHalf), 246,
       "truncated: replayed to retrace " + firstHalf.back().substr(3, firstHalf.back().find(' ', 3) - 3)},
      {"cut in a line", joined(firstHalf) + "at 9", 246, "truncated"},
      {"another version", resealed(linesOf(changed("# version ", "# version 0.0.1-"))), 244,
       "recorded by quorblex 0.0.1-"},
      {"another format", changed("# quorblex replay 2", "# quorblex replay 3"), 244, "replay format 3"},
      {"the format before", changed("# quorblex replay 2", "# quorblex replay 1"), 244,
       "replay format 1; this quorblex reads format 2"},
      {"another seed", resealed(linesOf(changed(seed, "# seed 12345"))), 247,
       "the display or the sound differ from the recording"},
  });
}

TEST(Replay, AScriptCheckThatDiffersStopsTheMachine) {
  RunOptions o;
  // The check stands in an ordinary key script, without --replay, and must stop the machine with
  // the same status as a replay out of step.
  o.script = "at 70 check 0\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, 247) << run.err;
  EXPECT_NE(run.err.find("out of step at retrace 70"), std::string::npos) << run.err;
}

// ---- The window machine under X ------------------------------------------

bool haveXTools() { return haveCommand("xvfb-run") && haveCommand("perl") && haveCommand("xdotool"); }

// The recording the window run is writing (the test's fakes are older).
fs::path windowRecording(const fs::path& dir) {
  // Stays empty when the folder does not exist yet or holds only the fakes; the caller then looks
  // again later.
  fs::path newest;
  std::error_code ec;
  // Paths compare as text, so taking the greatest one as the newest relies on names that sort by
  // time, as the fakes' names do. The error code keeps a missing folder from throwing while the
  // session is still starting.
  for (fs::directory_iterator it(dir / "state" / "quorblex" / "replays", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("2000-", 0) != 0 && it->path() > newest) newest = it->path();
  return newest;
}

// The last checked retrace of a replay, 0 when none is there yet.
int lastCheck(const std::string& text) {
  int last = 0;
  for (const std::string& l : linesOf(text)) {
    int n = 0;
    char hex[9];
    // Both fields must be read, so other events, and a line cut off before its check value, do not
    // count. The width 8 leaves room in hex for the closing zero.
    if (std::sscanf(l.c_str(), "at %d check %8[0-9a-f]", &n, hex) == 2) last = n;
  }
  return last;
}

TEST(WindowReplay, AGamePlayedInTheWindowReplaysOnTheVirtualMachine) {
  if (!haveXTools()) GTEST_SKIP() << "xvfb-run, perl or xdotool is missing";
  const fs::path dir = freshScratchFolder("window-replay");
  // The player's keys at unsteady times: the help viewer worked by keys and
  // by the mouse on its scroll bar, the quit question declined, the speed
  // menu, then play at turbo speed, where scoring comes soonest (steering,
  // held keys, fast typing, and after a game over whatever the table and
  // "again?" want) until the game has scored, which the test sees through
  // the recording; then the quit and a name.
  const std::string body = R"sh(
mkdir -p "$DIR/state/quorblex/replays"
for i in $(seq -w 1 25); do
  printf '# quorblex replay 2\n# version 0\n# start %d\n' "$((10#$i))" > "$DIR/state/quorblex/replays/2000-01-01T00-00-${i}Z-01.replay"
done
pause() { sleep "0.$((RANDOM % 4))$((RANDOM % 10))"; }
# A game that has not scored within about a minute is switched off and
# another one started (a fresh recording with a fresh seed).
for attempt in 1 2 3 4; do
  start_game -df
  find_window; w=$window
  xdotool windowfocus --sync "$w"
  sleep 3.6; xdotool key space; sleep 2.6; xdotool key space; sleep 0.8
  xdotool key F1; pause; xdotool key Down Down; pause
  xdotool mousemove --window "$w" 862 577; pause; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; pause
  xdotool mousemove --window "$w" 864 252 click 1; pause
  xdotool key Escape; pause
  xdotool key Escape; pause; xdotool key n; pause
  xdotool key F3; pause; xdotool key 3; pause
  xdotool key Up; xdotool keydown Tab; sleep 1.2; xdotool keyup Tab; pause
  xdotool type --delay 4 "qwerty"; pause
  for round in $(seq 20); do
    [ -e "$DIR/scored" ] && break
    for k in 1 2 3 4 5 6; do
      xdotool key $(shuf -n1 -e KP_1 KP_2 KP_3 KP_4 KP_6 KP_7 KP_8 KP_9 Left Right Up Down Home End Prior Next)
      sleep "0.$((RANDOM % 9 + 1))"
    done
    case $((round % 4)) in
      0) xdotool keydown Tab; sleep 0.9; pause; xdotool keyup Tab ;;
      1) xdotool type --delay 4 "$(shuf -n1 -e qwe zxcv jkl)" ;;
      *) xdotool key Return x y ;;
    esac
  done
  [ -e "$DIR/scored" ] && break
  stop_game
done
echo "attempt=$attempt scored=$([ -e "$DIR/scored" ] && echo yes || echo no)"
xdotool key Escape; sleep 0.4; xdotool key y; sleep 9
xdotool type --delay 80 "tester"; pause; xdotool key Return; sleep 1.5; xdotool key x; sleep 1; xdotool key n
# A game over just before the quit leaves "again?" or a table waiting:
# answer it, and at last switch the machine off (replayed as "end").
for i in 1 2 3; do
  sleep 4; kill -0 $game 2>/dev/null || break
  xdotool key x; sleep 1; xdotool key n
done
kill -0 $game 2>/dev/null && kill -TERM $game
finish_game 20
)sh";
  // The session runs in a second thread while this one watches its recording. They meet through
  // the file "scored": the loop below creates it, and the shell script looks for it between rounds
  // and then goes on to the quit.
  auto session = std::async(std::launch::async, [&] { return underX(body, DEFAULT_SCREEN, dir); });
  // The score's corner of the status bar while the score is 0 (two looks
  // that agree, so that no dialog was in the way); any other picture there
  // is a score.
  std::vector<uint8_t> zero;
  bool zeroSure = false;
  fs::path watched;
  // Copies 23 rows of 59 pixels, 1357 values, so two looks can be compared as plain vectors.
  auto scoreCorner = [](const VgaSnap& snap) {
    std::vector<uint8_t> corner;
    for (int y = 176; y <= 198; ++y)
      for (int x = 252; x <= 310; ++x) corner.push_back(snap.pixel(x, y));
    return corner;
  };
  // The wait is both the pause between looks and the test for the session's end.
  while (session.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
    if (fs::exists(dir / "scored")) continue;
    const fs::path file = windowRecording(dir);
    if (file.empty()) continue;
    // A new file means that another attempt has begun, so the picture of the zero score has to be
    // learned again from that game.
    if (file != watched) {
      watched = file;
      zero.clear();
      zeroSure = false;
    }
    const std::string text = readFile(file);
    const int last = lastCheck(text);
    // Earlier looks are skipped, since two equal pictures of a screen before play would be taken
    // for the zero score.
    if (last < 700) continue;
    // The recording is still being written and has no trailer, so the replay's status is not
    // looked at. The snap is set on the last check, the furthest retrace known to be in the text;
    // if it was not reached, the next look tries again.
    GameRun now = replay(text, "at " + std::to_string(last) + " snap now\n");
    if (!fs::exists(now.capture / "now.vga")) continue;
    const std::vector<uint8_t> corner = scoreCorner(now.vga("now"));
    if (!zeroSure) {
      // With the pictures A, B, B the first look only stores A, the second replaces it with B, and
      // the third agrees and settles B as zero. From then on a different picture means a score.
      zeroSure = corner == zero;
      zero = corner;
    } else if (corner != zero) {
      std::ofstream(dir / "scored") << last;
    }
  }
  // Waits for the thread and passes on an exception from it, so the files read below are no longer
  // being written.
  XRun run = session.get();
  const std::string err = readFile(dir / "err.txt");
  ASSERT_EQ(run.signal, 0) << run.log << err;
  // 143 is 128 plus SIGTERM's 15, the status when the script had to switch the game off at its
  // end.
  ASSERT_TRUE(run.status == 0 || run.status == 143) << run.log << err;
  ASSERT_TRUE(fs::exists(dir / "scored")) << "the game never scored\n" << run.log;

  const fs::path file = windowRecording(dir);
  ASSERT_FALSE(file.empty());
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(dir / "state" / "quorblex" / "replays")) kept.push_back(e.path());
  EXPECT_EQ(kept.size(), 20u) << "the newest twenty recordings are kept";
  // The 25 fakes are older than the recordings of this session, of which there are one to four,
  // one for each attempt. One leaves room for the fakes 07 to 25, four for 10 to 25, so 06 is gone
  // and 10 is kept however many attempts were needed.
  EXPECT_FALSE(fs::exists(dir / "state" / "quorblex" / "replays" / "2000-01-01T00-00-06Z-01.replay"));
  EXPECT_TRUE(fs::exists(dir / "state" / "quorblex" / "replays" / "2000-01-01T00-00-10Z-01.replay"));

  const std::string text = readFile(file);
  // The script clicks at 862, 577 in the window, and the recording must hold that as 287, 160 in
  // the game's own picture, or the virtual machine could not repeat it.
  for (const char* what : {" key F1\n", " mouse 287 160 left\n", " key Esc\n", " key n\n", " key q\n", " key t\n"})
    EXPECT_NE(text.find(what), std::string::npos) << "the recording holds" << what;
  int tabs = 0;
  for (std::size_t at = text.find(" key Tab\n"); at != std::string::npos; at = text.find(" key Tab\n", at + 1)) ++tabs;
  EXPECT_GE(tabs, 3) << "a held Tab repeats";
  EXPECT_NE(text.find(run.status == 0 ? "\n# exit game 0 " : "\n# exit end 143 "), std::string::npos);

  GameRun again = replay(text);
  EXPECT_EQ(again.status, run.status) << "every check matched and the game ended as it did in the window\n"
                                      << again.err;
  // A name went into the table (TESTER, or keys of play at a game over
  // just before the quit).
  const std::string table = readFile(dir / "drive_c" / "zentrova" / "quorblex" / "quorblex.top");
  // 11 bytes is the length of the table with a single entry that recorded() sets up.
  EXPECT_GE(table.size(), 11u) << "the name went into the table\n" << run.log << dir;
  EXPECT_EQ(readFile(again.capture / "drive_c" / "zentrova" / "quorblex" / "quorblex.top"), table)
      << "the replay wrote the same high-score table";
  // After a failure the folder stays, with the recording, the log and drive C to look into.
  if (!HasFailure()) fs::remove_all(dir);
}

TEST(WindowReplay, TheWindowShowsAReplayInRealTimeAndAKeyEndsIt) {
  if (!haveXTools()) GTEST_SKIP() << "xvfb-run, perl or xdotool is missing";
  // Records a short game and then plays it three times: timed, with --latency=original, and
  // interrupted by a key. The error output is copied after each of the first two replays, before
  // the next start, so err.txt and the session's status belong to the last one.
  XRun run = underX(R"sh(
start_game --record "$DIR/short.replay"
find_window; w=$window
xdotool windowfocus --sync "$w"
sleep 3.4; xdotool key space; sleep 2.3; xdotool key space; sleep 0.7
xdotool key Left; sleep 0.3; xdotool key Escape; sleep 0.2; xdotool key y
finish_game 20
cp "$DIR/out.txt" "$DIR/recorded.txt"
began=$(date +%s%N)
start_game --replay "$DIR/short.replay"
finish_game 30
echo "replayed_ms=$(( ($(date +%s%N) - began) / 1000000 ))"
cp "$DIR/err.txt" "$DIR/replay_err.txt"
start_game --latency=original --replay "$DIR/short.replay"
finish_game 30
cp "$DIR/err.txt" "$DIR/replay_original_err.txt"
start_game --replay "$DIR/short.replay"
find_window; w=$window
xdotool windowfocus --sync "$w"
sleep 1.5; xdotool key a
finish_game 10
ls "$DIR/state/quorblex/replays" 2>/dev/null | wc -l | sed 's/^/recordings=/'
)sh");
  const std::string text = readFile(run.dir / "short.replay");
  ASSERT_NE(text.find("\n# exit game 0 "), std::string::npos) << run.log << text;
  // 15 is the newline plus the 14 characters of "# exit game 0 ". The number there is in
  // nanoseconds, so dividing by 1e6 gives milliseconds to set against the script's clock.
  const double recordedMs = std::stod(text.substr(text.find("\n# exit game 0 ") + 15)) / 1e6;
  const std::size_t at = run.log.find("replayed_ms=");
  ASSERT_NE(at, std::string::npos) << run.log;
  const double replayedMs = std::stod(run.log.substr(at + 12));
  EXPECT_EQ(readFile(run.dir / "replay_err.txt"), "") << "the window's replay stayed in step";
  EXPECT_EQ(readFile(run.dir / "replay_original_err.txt"), "")
      << "a run recorded with each picture shown at once replays in step with --latency=original, where every "
         "retrace start is met before the game passes it";
  EXPECT_GT(replayedMs, recordedMs) << "the window plays the replay in real time";
  // The measured time also holds the program's start and end, which the recorded time does not,
  // hence the allowance of 8 seconds.
  EXPECT_LT(replayedMs, recordedMs + 8000) << run.log;
  EXPECT_EQ(run.status, 249) << "a key ends the replay, with a status of its own\n" << run.log;
  EXPECT_NE(readFile(run.dir / "err.txt").find(": stopped by a key at retrace "), std::string::npos)
      << readFile(run.dir / "err.txt");
  // The script counts the files in the default folder, and a folder that was never made counts as
  // 0 too.
  EXPECT_NE(run.log.find("recordings=0"), std::string::npos) << "--record and --replay write no default recording";
  EXPECT_EQ(readFile(run.dir / "out.txt").find("Zentrova"), std::string::npos) << "the replay ended before the credits";
  fs::remove_all(run.dir);
}

}  // namespace
