// Replays checked to their ends: however the recorded run ended, a replay
// that reaches the end with anything else (the moment, the status, what the
// display shows and the sound plays, the files the game wrote) is out of
// step and says what differs; the data files are named, and drive C is
// served as the game read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <vector>

#include "harness.h"
#include "replay_support.h"
#include "scoring_walk.h"
#include "temp_dir.h"

namespace {

// Keeps the run's outcome beside the text it recorded, so that a test can first assert how the run
// ended and only then edit and replay the text.
struct Recorded {
  GameRun run;
  std::string replay;
};

// A game recorded with --record on drive C (made when empty), ended as the
// script ends it.
Recorded recordRun(const std::string& stem, const std::string& script, uint32_t seed = 7, fs::path driveC = {}) {
  Recorded rec;
  RunOptions o;
  o.seed = seed;
  // A folder given by the caller is used as it stands, so a link put there beforehand or a table
  // saved by another run is what the game finds. Without one the recording starts on a fresh
  // folder.
  o.driveC = driveC.empty() ? freshScratchFolder(stem + "-drive") : driveC;
  // The file's name comes from stem, and the file is read before it is removed. Recordings that
  // overlap in time, as in the shared-drive test, therefore need different names.
  const fs::path file = testTempPath(stem + ".replay");
  o.args = {"-f", "--record", file.string()};  // the walk's speed
  o.script = script;
  rec.run = runGame(o);
  rec.replay = readFile(file);
  fs::remove(file);
  return rec;
}

// The scoring walk from START_GAME, then the quit and a name typed; the
// script goes on with `then` (relative to the walk's end).
std::string walkThen(const std::string& name, int enterAfter, const std::string& then = "") {
  const int r0 = scoringWalk().retrace;
  auto at = [r0](int after, const std::string& what) { return "at " + std::to_string(r0 + after) + " " + what + "\n"; };
  std::string script =
      std::string(START_GAME) + steering(430, r0) + at(1, "key Esc") + at(2, "key y") + at(1200, "type " + name);
  // With enterAfter 0 the name is typed but Enter never comes, which leaves the game in the middle
  // of the name for `then` to close.
  if (enterAfter > 0)
    script += at(enterAfter, "key Enter") + at(enterAfter + 10, "key x") + at(enterAfter + 20, "key n");
  // `then` is appended unchanged, so its lines carry absolute retraces: the close below is written
  // as r0 + 1235, not as 1235.
  return script + then;
}

// Replaces the first occurrence of from and seals the result again. Without the new seal the
// changed text would no longer match its line count and CRC, and the replay would stop at the
// damage instead of reaching the difference under test. A text that lacks from fails the test but
// is still returned, unchanged.
std::string edited(const std::string& text, const std::string& from, const std::string& to) {
  std::string t = text;
  const std::size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) t.replace(at, from.size(), to);
  return resealed(linesOf(t));
}

// The text with line inserted before the first line that begins with
// before, sealed again.
std::string inserted(const std::string& text, const std::string& before, const std::string& line) {
  std::vector<std::string> lines = linesOf(text);
  // before has to match some line. With no match lineStarting gives lines.size(), the new line
  // lands behind the old trailer, and resealed, which looks for a trailer only in the last line,
  // would keep the old one as ordinary text.
  lines.insert(lines.begin() + static_cast<long>(lineStarting(lines, before)), line);
  return resealed(lines);
}

TEST(ReplayEnds, EveryEndIsCheckedAndWhatDiffersIsSaid) {
  const int r0 = scoringWalk().retrace;
  // The name is typed from r0 + 1200 on, so a close at r0 + 1235 comes after the typing has begun,
  // and no Enter follows it.
  const std::string closeAt = std::to_string(r0 + 1235);
  // Closed while the name is typed; switched off in play; the game's own end.
  const Recorded closed =
      recordRun("ends-closed", walkThen("abc", 0, "at " + closeAt + " close\n"), scoringWalk().seed);
  const Recorded off = recordRun("ends-off", std::string(START_GAME) + "at 600 key Left\nat 720 end\n");
  const Recorded own = recordRun("ends-own", walkThen("abc", r0 + 1210), scoringWalk().seed);
  const Recorded quiet = recordRun("ends-quiet", "at 250 key Space\n");  // switched off 600 s after it
  // These statuses are checked before any replay, because the cases below expect each unedited
  // recording to end with the status of its own run.
  ASSERT_EQ(quiet.run.status, 251) << quiet.run.err;
  ASSERT_EQ(closed.run.status, 0) << closed.run.err;
  ASSERT_EQ(off.run.status, 250) << off.run.err;
  ASSERT_EQ(own.run.status, 0) << own.run.err;
  // The exit line holds the way the run ended and then its status. The edits below search for
  // exactly these words, so a change in the recorder's wording shows here first.
  for (const Recorded* r : {&closed, &off, &own})
    EXPECT_NE(r->replay.find(r == &own   ? "\n# exit game 0 "
                             : r == &off ? "\n# exit end 250 "
                                         : "\n# exit close 0 "),
              std::string::npos)
        << r->replay.substr(r->replay.size() - std::min<std::size_t>(r->replay.size(), 300));

  // Only the last newline goes; the trailer's own characters stay, so the count and the CRC still
  // hold and the file must be accepted as whole.
  std::string unended = own.replay;
  unended.pop_back();
  // The + 1 steps over the newline, so ownExit begins at the "#" and runs to the end of the file.
  // "# exit game 0 " is 14 characters long, which puts the time in nanoseconds between position 14
  // and the next space.
  const std::string ownExit = own.replay.substr(own.replay.find("\n# exit game 0 ") + 1);
  const std::string ownTime = ownExit.substr(14, ownExit.find(' ', 14) - 14);
  // Most cases change one side only, the events or the exit line, so that the two disagree. Moving
  // the close from r0 + 1235 to r0 + 1935 leaves the exit line alone, and the replay is caught at
  // r0 + 1236, the first retrace past the recorded end. Adding 1 ns to the recorded time makes the
  // replay 1 ns early. Status 143 is 128 plus SIGTERM's 15, which a switched-off run may have,
  // while 7 is refused.
  expectReports({
      {"closed, as recorded", closed.replay, 0, ""},
      {"switched off, as recorded", off.replay, 250, ""},
      {"switched off in a wait when the script was over, as recorded", quiet.replay, 251, ""},
      {"the game's own end, as recorded", own.replay, 0, ""},
      {"a whole file that lost its last line end", unended, 0, ""},
      {"a run switched off by SIGTERM ends as it did", edited(off.replay, "# exit end 250 ", "# exit end 143 "), 143,
       ""},
      {"the close 700 retraces later",
       edited(closed.replay, "at " + closeAt + " close", "at " + std::to_string(r0 + 1935) + " close"), 247,
       "out of step at retrace " + std::to_string(r0 + 1236) + ": the recorded run ended at retrace " + closeAt +
           ", this one goes on"},
      {"the close 300 retraces earlier",
       edited(closed.replay, "at " + closeAt + " close", "at " + std::to_string(r0 + 935) + " close"), 247,
       "out of step at the end, retrace " + std::to_string(r0 + 935) + ": the recorded run ended at retrace " +
           closeAt},
      {"a name letter typed 30 retraces before the close",
       inserted(closed.replay, "at " + closeAt + " close", "at " + std::to_string(r0 + 1205) + " key z"), 247,
       "the display or the sound differ from the recording's"},
      {"an F1 after the last check", inserted(off.replay, "at 720 end", "at 705 key F1"), 247,
       "the display or the sound differ from the recording's"},
      {"the exit status changed", edited(own.replay, "# exit game 0 ", "# exit game 7 "), 247,
       "this run ended with status 0, the recorded run with status 7"},
      {"a switch-off with a status no machine gives", edited(off.replay, "# exit end 250 ", "# exit end 7 "), 247,
       "the recorded status 7 is no machine's switched off"},
      {"an exit 1 ns later",
       edited(own.replay, "# exit game 0 " + ownTime, "# exit game 0 " + std::to_string(std::stoll(ownTime) + 1)), 247,
       "this run ended 1 ns earlier than the recorded run"},
      {"ended otherwise", edited(own.replay, "# exit game 0 ", "# exit close 0 "), 247,
       "this run ended by itself; the recorded run was closed at retrace"},
      {"sealed without its exit line", edited(own.replay, ownExit.substr(0, ownExit.find('\n') + 1), ""), 247,
       "the recording is sealed without saying how the run ended"},
  });
}

TEST(ReplayEnds, TheMusicAndTheFilesTheGameWroteAreChecked) {
  const int r0 = scoringWalk().retrace;
  const Recorded own = recordRun("ends-files", walkThen("abc", r0 + 1210), scoringWalk().seed);
  ASSERT_EQ(own.run.status, 0) << own.run.err;
  // The prefix ends with a space, so the 64 characters that follow it are the digest of the table
  // the game wrote.
  const std::string wrote = "# wrote zentrova/quorblex/quorblex.top ";
  const std::size_t at = own.replay.find(wrote);
  ASSERT_NE(at, std::string::npos);
  const std::string sha = own.replay.substr(at + wrote.size(), 64);
  std::string otherSha = sha;
  // Changing one digit is enough, and choosing by its present value makes sure that it really
  // changes: "0" becomes "1", and anything else becomes "0".
  otherSha[0] = sha[0] == '0' ? '1' : '0';
  // The first case differs in what the game reads, so it is caught early, at retrace 70. In the
  // other two the game plays as recorded and only the list of written files disagrees, which shows
  // at the end.
  expectReports({
      {"music switched on in the recorded settings",
       edited(own.replay, "quorblex.cfg file 736f756e643d0d0a6f66660d0a", "quorblex.cfg file 736f756e643d0d0a6f6e0d0a"),
       247, "out of step at retrace 70: the display or the sound differ from the recording"},
      {"another table written", edited(own.replay, wrote + sha, wrote + otherSha), 247,
       "drive C's zentrova/quorblex/quorblex.top is not as the recorded run left it"},
      {"a file the recorded run wrote, this one not",
       inserted(own.replay, "# exit ", "# wrote zentrova/quorblex/other " + sha), 247,
       "the recorded run wrote drive C's zentrova/quorblex/other, this one did not"},
  });
}

// The word lists named in the header: a friend's different list stops the
// replay before it starts, and --data=DIR points at the right ones.
TEST(ReplayEnds, DataFilesThatDifferStopTheReplayWithTheFileNamed) {
  const Recorded rec = recordRun("data-run", std::string(START_GAME) + "at 600 key Left\nat 700 end\n");
  ASSERT_EQ(rec.run.status, 250) << rec.run.err;
  const fs::path data = QUORBLEX_DATA_DIR;
  const fs::path friends = freshScratchFolder("friends-data");
  for (const char* name : {"quorblex.pic", "quorblex.w3", "quorblex.w4", "quorblex.w5", "quorblex.mod"})
    fs::copy_file(data / name, friends / name);
  std::string five = readFile(friends / "quorblex.w5");
  // Erases up to and including the first newline, so the list stays well formed and differs from
  // the recorded one by its first word alone.
  five.erase(0, five.find('\n') + 1);  // one word less
  std::ofstream(friends / "quorblex.w5", std::ios::binary | std::ios::trunc) << five;

  // No data folder is named here, so the report has to say that the list came from the current
  // folder.
  RunOptions here;
  here.workDir = friends;
  GameRun run = replay(rec.replay, "", here);
  EXPECT_EQ(run.status, 248) << run.err;
  EXPECT_NE(run.err.find("the data file quorblex.w5 (from the current folder) differs from the recorded run's"),
            std::string::npos)
      << run.err;

  // An empty working folder leaves QUORBLEX_DATA as the source of the changed list, and the report
  // must name that folder and mention --data=DIR.
  const fs::path elsewhere = freshScratchFolder("friends-folder");
  RunOptions named;
  named.workDir = elsewhere;
  named.env["QUORBLEX_DATA"] = friends.string();
  run = replay(rec.replay, "", named);
  EXPECT_EQ(run.status, 248) << run.err;
  EXPECT_NE(run.err.find("quorblex.w5 (from the data folder " + friends.string() + ")"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--data=DIR"), std::string::npos) << run.err;

  // QUORBLEX_DATA still points at the changed list, so this replay can end with the recorded 250
  // only if --data is preferred to it.
  named.args = {"--data=" + data.string()};
  run = replay(rec.replay, "", named);
  EXPECT_EQ(run.status, 250) << "--data names the right data before QUORBLEX_DATA\n" << run.err;

  // Now --data and QUORBLEX_DATA both lead to the folder without quorblex.w3, and the working
  // folder is empty too, so none of them can supply the file.
  fs::remove(friends / "quorblex.w3");
  named.args = {"--data=" + friends.string()};
  run = replay(rec.replay, "", named);
  EXPECT_EQ(run.status, 248) << run.err;
  EXPECT_NE(run.err.find("the data file quorblex.w3 is missing"), std::string::npos) << run.err;
}

// A word list in the current folder in place of the data folder's is said
// once when a recording is made.
TEST(ReplayEnds, ADataFileFromTheCurrentFolderIsSaidOnce) {
  const fs::path here = freshScratchFolder("stray-list");
  // Only quorblex.w3 is placed here; the other data files have to come from QUORBLEX_DATA.
  std::ofstream(here / "quorblex.w3", std::ios::binary) << "cat\r\ndog\r\n";
  RunOptions o;
  o.workDir = here;
  o.env["QUORBLEX_DATA"] = QUORBLEX_DATA_DIR;
  o.args = {"--record", (here / "run.replay").string()};
  o.script = "at 100 end\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, 250) << run.err;
  EXPECT_NE(run.err.find("quorblex: quorblex.w3 read from the current folder, not from the data folder "),
            std::string::npos)
      << run.err;
  // Counting newlines proves that the notice comes once and that nothing else is written to
  // standard error.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(readFile(here / "run.replay").find("\n# data quorblex.w3 "), std::string::npos);
  // The text spans two lines: "current" must close the quorblex.w3 line, directly before the line
  // for quorblex.w4.
  EXPECT_NE(readFile(here / "run.replay").find(" current\n# data quorblex.w4 "), std::string::npos);
}

// Drive C as the game read it: a table behind a link, and a table another
// game saved into while this one ran.
TEST(ReplayEnds, DriveCIsReplayedAsTheGameReadIt) {
  const int r0 = scoringWalk().retrace;
  // The length 11 is needed because the table contains zero bytes; built from the bare literal,
  // the string would end at the first of them, after 4 bytes.
  const std::string table = std::string("\x03ZED\0\0\0\0\0\x05\x00", 11);

  const fs::path linked = freshScratchFolder("linked-drive");
  fs::create_directories(linked / "zentrova" / "quorblex");
  // The target lies in a folder of its own, so the game can reach the table only by following the
  // link out of drive C.
  const fs::path outside = freshScratchFolder("linked-target") / "table";
  std::ofstream(outside, std::ios::binary) << table;
  fs::create_symlink(outside, linked / "zentrova" / "quorblex" / "quorblex.top");
  const Recorded viaLink = recordRun("linked", walkThen("abc", r0 + 1210), scoringWalk().seed, linked);
  ASSERT_EQ(viaLink.run.status, 0) << viaLink.run.err;
  EXPECT_NE(viaLink.replay.find(" zentrova/quorblex/quorblex.top file 035a454400000000000500\n"), std::string::npos)
      << "the table behind the link is recorded";
  GameRun again = replay(viaLink.replay);
  EXPECT_EQ(again.status, 0) << again.err;

  // Game B starts; game A plays and saves into the same drive C while B is
  // stopped; then B goes on and saves, merging into A's table.
  const fs::path shared = freshScratchFolder("shared-drive");
  Recorded first;
  RunOptions b;
  b.seed = scoringWalk().seed;
  b.driveC = shared;
  const fs::path bFile = testTempPath("second.replay");
  b.args = {"-f", "--record", bFile.string()};
  b.script = walkThen("bbb", r0 + 1210);
  b.whileRunning = [&](pid_t pid) {
    ::kill(pid, SIGSTOP);
    // The whole of game A runs inside this callback, so its table is on disk before B goes on. A
    // and B share seed, walk and drive, and differ only in the name typed and the file recorded
    // to.
    first = recordRun("first", walkThen("aaa", r0 + 1210), scoringWalk().seed, shared);
    ::kill(pid, SIGCONT);
  };
  GameRun second = runGame(b);
  const std::string secondReplay = readFile(bFile);
  ASSERT_EQ(first.run.status, 0) << first.run.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // Read before the replays, as the table that B's replay has to reproduce byte for byte. The
  // names are typed in small letters and stored in capitals.
  const std::string merged = readFile(shared / "zentrova" / "quorblex" / "quorblex.top");
  EXPECT_NE(merged.find("AAA"), std::string::npos) << "both entries landed";
  EXPECT_NE(merged.find("BBB"), std::string::npos) << "both entries landed";
  EXPECT_NE(secondReplay.find(" zentrova/quorblex/quorblex.top file 03414141"), std::string::npos)
      << "the second game's recording holds the first one's table as it read it";
  GameRun replayedFirst = replay(first.replay);
  EXPECT_EQ(replayedFirst.status, 0) << replayedFirst.err;
  // The first recording ended before B saved, so its replay must not show B's name, although the
  // shared folder holds it by now.
  EXPECT_EQ(readFile(replayedFirst.capture / "drive_c" / "zentrova" / "quorblex" / "quorblex.top").find("BBB"),
            std::string::npos);
  GameRun replayedSecond = replay(secondReplay);
  EXPECT_EQ(replayedSecond.status, 0) << replayedSecond.err;
  EXPECT_EQ(readFile(replayedSecond.capture / "drive_c" / "zentrova" / "quorblex" / "quorblex.top"), merged)
      << "the second game's replay merges into the first one's table, as it did";
}

}  // namespace
