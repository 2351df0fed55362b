// The high-score table and the help viewer in the real program: a game
// quit with a score, the name typed, the file and the table on the screen;
// a stop at either side of the update; the help viewer worked by keys and
// by clicks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "scoring_walk.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one 11-byte table record: a length byte, eight name bytes padded with filler, then the
// score with its low byte first. So record("ZED", 1000, 'q') is 3, Z, E, D, five q, 0xE8, 0x03.
// The length byte is not capped, so names here must stay within eight characters.
Bytes record(const std::string& name, int16_t score, char filler = 0) {
  Bytes r{static_cast<uint8_t>(name.size())};
  for (std::size_t i = 0; i < 8; ++i) r.push_back(static_cast<uint8_t>(i < name.size() ? name[i] : filler));
  r.push_back(static_cast<uint8_t>(static_cast<uint16_t>(score) & 0xFF));
  r.push_back(static_cast<uint8_t>(static_cast<uint16_t>(score) >> 8));
  return r;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes fileBytes(const fs::path& p) {
  const std::string s = readFile(p);
  return Bytes(s.begin(), s.end());
}

// Creates or truncates the file but not its folder, so the folder must exist first.
void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// True when any pixel of colour 231 lies in columns x1 to x2 of the ten rows ending at y. Text
// rows ten pixels apart therefore get windows that touch but never overlap.
bool inked(const VgaSnap& snap, int x1, int x2, int y) {
  for (int row = y - 9; row <= y; ++row)
    for (int x = x1; x <= x2; ++x)
      if (snap.pixel(x, row) == 231) return true;
  return false;
}

// Gives each test its own drive C, holding a three-record table, and the seed and retrace of a
// walk known to score.
class ScoresSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    ScoringWalk walk = scoringWalk();
    r_ = walk.retrace;
    seed_ = walk.seed;
    // A fatal failure here skips the test body, which could not enter a name without a score.
    ASSERT_GT(r_, 0) << "the walk never scored";
    drive_ =
        freshScratchFolder(std::string("scores-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder());
    writeBytes(top(), oldTable());
  }
  void TearDown() override { fs::remove_all(drive_); }

  fs::path folder() const { return drive_ / "zentrova" / "quorblex"; }
  fs::path top() const { return folder() / "quorblex.top"; }
  // Sorted by falling score, with room between 1000 and 5 for the walk's score at rank 2. The q
  // padding shows whether bytes past a name survive the rewrite.
  static Bytes oldTable() { return concat({record("ZED", 1000, 'q'), record("LOW", 5, 'q'), record("OLD", 5)}); }

  GameRun run(const std::string& script) const {
    RunOptions o;
    // The option and the seed must match those scoringWalk() searched with, or the game may not
    // have scored by r_.
    o.args = {"-f"};
    o.driveC = drive_;
    o.script = script;
    o.seed = seed_;
    return runGame(o);
  }

  // The retrace at which the score was first seen; the scripts time the quit and the name entry
  // from it.
  int r_ = 0;
  uint32_t seed_ = 1;
  fs::path drive_;
};

TEST_F(ScoresSystemTest, QuitWithAScoreEntersTheNameIntoTheTable) {
  GameRun g = run(quitAndEnterName(r_));
  ASSERT_EQ(g.status, 0) << g.err << g.eventLog();

  // The quit dialog took the Esc before the game-over tones began.
  const GameEvent* esc = g.find("key 27");
  const GameEvent* gameOverTone = g.find("tone 975");
  ASSERT_TRUE(esc && gameOverTone);
  EXPECT_LT(esc->ms, gameOverTone->ms);

  const Bytes after = fileBytes(top());
  // Four records of 11 bytes: the three old ones and the new one.
  ASSERT_EQ(after.size(), 44u);
  const Bytes old = oldTable();
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 11), Bytes(old.begin(), old.begin() + 11));
  // The second record starts at byte 11, so its score follows one length byte and eight name
  // bytes, at 20 and 21.
  const int16_t score = static_cast<int16_t>(after[20] | (after[21] << 8));
  // The walk counts as scoring only from 10 on, and below 1000 the entry must rank under ZED.
  EXPECT_GE(score, 10);
  EXPECT_LT(score, 1000);
  // The script types "ab x", Backspace and "1": the x is erased and the space does not reach the
  // stored name.
  EXPECT_EQ(Bytes(after.begin() + 11, after.begin() + 22), record("AB1", score)) << "upper case, zeros past the name";
  // The records below the new one move down by 11 bytes, padding included.
  EXPECT_EQ(Bytes(after.begin() + 22, after.end()), Bytes(old.begin() + 11, old.end()));
  EXPECT_FALSE(fs::exists(folder() / "tmp"));

  const VgaSnap table = g.vga("table");
  // Ranks 5 to 10 are checked too: with four records they must stay blank.
  for (int rank = 1; rank <= 10; ++rank) {
    EXPECT_EQ(inked(table, 80, 86, 50 + 10 * rank), rank == 2) << "the marker on rank " << rank;
    EXPECT_EQ(inked(table, 100, 116, 50 + 10 * rank), rank <= 4) << "rank " << rank;
    EXPECT_EQ(inked(table, 120, 170, 50 + 10 * rank), rank <= 4) << "name on rank " << rank;
    EXPECT_EQ(inked(table, 180, 210, 50 + 10 * rank), rank <= 4) << "score on rank " << rank;
  }
  EXPECT_TRUE(inked(table, 220, 290, 168)) << "press a key...";
}

TEST_F(ScoresSystemTest, AStopDuringNameEntryKeepsTheOldTable) {
  // A stale temporary file of an earlier stop does no harm either.
  writeBytes(folder() / "tmp", {1, 2, 3, 4, 5});
  // The end line comes last in the text, but its retrace falls between the "1" at 1202 and Enter
  // at 1210, so the name is typed but not confirmed.
  GameRun g = run(quitAndEnterName(r_) + "at " + std::to_string(r_ + 1205) + " end\n");
  ASSERT_EQ(g.status, 250) << g.err;
  EXPECT_EQ(fileBytes(top()), oldTable());
}

TEST_F(ScoresSystemTest, AStopAtTheFinishedTableKeepsTheNewOne) {
  writeBytes(folder() / "tmp", {1, 2, 3, 4, 5});
  // Retrace 1225 lies after the snap of the table at 1220 and before the key at 1230, so the new
  // file must be in place while the table is still showing.
  GameRun g = run(quitAndEnterName(r_) + "at " + std::to_string(r_ + 1225) + " end\n");
  ASSERT_EQ(g.status, 250) << g.err;
  const Bytes after = fileBytes(top());
  ASSERT_EQ(after.size(), 44u) << "the whole new table";
  EXPECT_EQ(after[11], 3);
  EXPECT_EQ(std::string(after.begin() + 12, after.begin() + 15), "AB1");
  EXPECT_FALSE(fs::exists(folder() / "tmp"));
}

TEST(DialogsSystemTest, SoundToggleSetsTheMusicVolumesAfterAOneSecondPause) {
  RunOptions o;
  o.args = {"-f", "-s"};  // effects off, music (if any) at full volume
  // The presses are one retrace apart, about 14 ms, so a gap of a second between the volume events
  // can only come from the pause. The end at 700 leaves almost three seconds for both.
  o.script = std::string(START_GAME) + "at 500 key F2\nat 501 key F2\nat 700 end\n";
  GameRun g = runGame(o);
  ASSERT_EQ(g.status, 250) << g.err;
  const std::vector<GameEvent> volumes = g.eventsStartingWith("music volumes");
  ASSERT_EQ(volumes.size(), 2u) << g.eventLog();
  EXPECT_EQ(volumes[0].what, "music volumes 255 255 255 255");
  EXPECT_EQ(volumes[1].what, "music volumes 0 0 0 0") << "two presses silence music that -s left playing";
  EXPECT_GE(volumes[1].ms - volumes[0].ms, 1000.0) << "the second press waits out the first one's pause";
}

// The help viewer on the screen: thumb top row at 75 + scrollPos div 6.
int thumbTop(const VgaSnap& snap) {
  // Looks for an edge, colour 48 under another colour, so rows inside the thumb do not count; -1
  // means no thumb top was found.
  for (int y = 75; y <= 148; ++y)
    if (snap.pixel(283, y) == 48 && snap.pixel(283, y - 1) != 48) return y;
  return -1;
}

TEST(HelpSystemTest, ScrollsByKeysAndClicksAndClosesBackToThePlay) {
  RunOptions o;
  o.args = {"-f"};  // steps of 5 pixels
  // Down, 2 and P each scroll down a step, H scrolls up and x changes nothing. Each click is
  // released two retraces later, so that a held button does not go on scrolling.
  o.script = std::string(START_GAME) +
             "at 500 mouse 200 100 none\n"
             "at 501 key F1\n"
             "at 520 snap opened\n"
             "at 530 key Down\n"
             "at 540 key 2\n"
             "at 550 key P\n"
             "at 560 key x\n"
             "at 570 key H\n"
             "at 580 snap keys\n"           // 5 + 5 + 5 - 5 = 10
             "at 600 mouse 287 160 left\n"  // the down button, held for two retraces: one step
             "at 602 mouse 287 160 none\n"
             "at 610 mouse 287 157 left\n"  // the click area starts above the drawn button
             "at 612 mouse 287 157 none\n"
             "at 620 mouse 288 70 left\n"  // up
             "at 622 mouse 288 70 none\n"
             "at 630 mouse 279 160 left\n"  // left of the bar: nothing
             "at 632 mouse 279 160 none\n"
             "at 640 mouse 287 160 right\n"  // the right button: nothing
             "at 642 mouse 287 160 none\n"
             "at 650 snap clicks\n"        // 10 + 5 + 5 - 5 = 15
             "at 660 mouse 287 55 left\n"  // close
             "at 662 mouse 287 55 none\n"
             "at 700 snap closed\n"
             "at 720 end\n";
  GameRun g = runGame(o);
  ASSERT_EQ(g.status, 250) << "the close button's Esc must not end the game\n" << g.err;

  const VgaSnap opened = g.vga("opened");
  EXPECT_EQ(thumbTop(opened), 75);
  EXPECT_EQ(opened.pixel(200, 100), 221) << "the pointer's tip";
  EXPECT_EQ(opened.pixel(201, 101), 223) << "the pointer's fill";
  EXPECT_EQ(opened.pixel(283, 51), 48) << "the close button";
  // The division drops the remainder: 10 gives row 76 and, below, 15 gives row 77. Positions 5 and
  // 20 would give 75 and 78, so one step too many or too few shows.
  EXPECT_EQ(thumbTop(g.vga("keys")), 75 + 10 / 6);
  EXPECT_EQ(thumbTop(g.vga("clicks")), 75 + 15 / 6);
  EXPECT_EQ(g.vga("clicks").pixel(287, 160), 221) << "the pointer follows the mouse";

  const VgaSnap closed = g.vga("closed");
  EXPECT_NE(closed.pixel(283, 51), 48) << "the help page is gone";
}

}  // namespace
