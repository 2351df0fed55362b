// The settings file and the music, on the virtual machine: the sound question
// on a first start, the file it writes, a later start that reads it, a drive C
// that cannot be written, and the music calls and the sound they make at the
// start, on F2 and at the exit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "temp_dir.h"

namespace {

const std::string QUESTION_1 = "Choose sound:";
const std::string QUESTION_2 = "0 - no sound whatsoever";
const std::string QUESTION_3 = "1 - well yeah, I think I have a Soundblasterish thing or something like that";
const std::string MUSIC_PLAY = "music play quorblex.mod 7 14000 0 4 = 0";
const std::string FULL_VOLUME = "music volumes 255 255 255 255";

fs::path settingsFile(const GameRun& run) { return run.driveC / "zentrova" / "quorblex" / "quorblex.cfg"; }

// The index of the first event equal to what at or after `from`, or -1.
int indexOf(const GameRun& run, const std::string& what, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(from); i < run.events.size(); ++i)
    if (run.events[i].what == what) return static_cast<int>(i);
  return -1;
}

// The 16-bit mono samples of a WAV file.
std::vector<int16_t> readWav(const fs::path& path, int& rate) {
  const std::string b = readFile(path);
  std::vector<int16_t> samples;
  rate = 0;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return samples;
  auto u32 = [&](std::size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = u32(at + 4);
    if (id == "fmt " && at + 16 <= b.size()) rate = static_cast<int>(u32(at + 12));
    if (id == "data") {
      const std::size_t n = std::min(size, b.size() - at - 8) / 2;
      samples.resize(n);
      std::memcpy(samples.data(), &b[at + 8], n * 2);
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// The level in dB of full scale between two times in ms.
double levelDb(const std::vector<int16_t>& s, int rate, double fromMs, double toMs) {
  const std::size_t a = static_cast<std::size_t>(fromMs * rate / 1000),
                    z = static_cast<std::size_t>(toMs * rate / 1000);
  if (z <= a || z > s.size()) return 999;  // out of the recording: fails every check
  double e = 0;
  for (std::size_t i = a; i < z; ++i) e += (s[i] / 32768.0) * (s[i] / 32768.0);
  return 10 * std::log10(e / static_cast<double>(z - a) + 1e-30);
}

TEST(SettingsMusic, FirstStartAsksIgnoresOtherKeysAndWritesTheAnswer) {
  struct Answer {
    const char* key;
    std::string file;
    bool music;
  };
  for (const Answer& a : {Answer{"1", "sound=\r\non\r\n", true}, Answer{"0", "sound=\r\noff\r\n", false}}) {
    SCOPED_TRACE(a.key);
    RunOptions o;
    o.settings = std::nullopt;
    o.script = std::string("at 5 key x\nat 6 key Enter\nat 7 key Esc\nat 8 key 2\nat 9 key F1\nat 12 snap question\n") +
               "at 20 key " + a.key + "\nat 60 end\n";
    GameRun run = runGame(o);
    ASSERT_EQ(run.status, 250) << run.err << run.eventLog();

    // The question, on the screen and in the log, with nothing echoed.
    const std::string screen = run.text("question");
    EXPECT_EQ(screen.substr(0, screen.find("\n\n")), QUESTION_1 + "\n" + QUESTION_2 + "\n" + QUESTION_3) << screen;
    std::vector<GameEvent> lines = run.eventsStartingWith("text ");
    ASSERT_EQ(lines.size(), 3u) << run.eventLog();
    EXPECT_EQ(lines[0].what, "text " + QUESTION_1);
    EXPECT_EQ(lines[1].what, "text " + QUESTION_2);
    EXPECT_EQ(lines[2].what, "text " + QUESTION_3);

    // Every other key was read and passed over; graphics came only after the answer.
    const int answer = indexOf(run, std::string("key ") + std::to_string(static_cast<int>(a.key[0])));
    ASSERT_GE(answer, 0) << run.eventLog();
    for (const char* other : {"key 120", "key 13", "key 27", "key 50", "key 59"}) {
      const int at = indexOf(run, other);
      EXPECT_TRUE(at >= 0 && at < answer) << other << "\n" << run.eventLog();
    }
    EXPECT_GT(indexOf(run, "mode 13h"), answer);

    EXPECT_EQ(readFile(settingsFile(run)), a.file);
    if (a.music) {
      ASSERT_EQ(indexOf(run, "music init"), answer + 1) << run.eventLog();
      EXPECT_EQ(indexOf(run, MUSIC_PLAY), answer + 2);
      EXPECT_EQ(indexOf(run, FULL_VOLUME), answer + 3);
    } else {
      EXPECT_TRUE(run.eventsStartingWith("music").empty()) << run.eventLog();
    }
  }
}

TEST(SettingsMusic, LaterStartReadsTheFileWithoutAsking) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    RunOptions o;
    o.settings = on ? "sound=\r\non\r\n" : "sound=\r\noff\r\n";
    o.script = "at 30 end\n";
    GameRun run = runGame(o);
    ASSERT_EQ(run.status, 250) << run.err;
    EXPECT_TRUE(run.eventsStartingWith("text ").empty()) << run.eventLog();
    EXPECT_EQ(readFile(settingsFile(run)), *o.settings) << "the file is never rewritten";
    if (on) {
      // Started while still in text mode, before graphics.
      ASSERT_EQ(indexOf(run, "music init"), 0) << run.eventLog();
      EXPECT_EQ(indexOf(run, MUSIC_PLAY), 1);
      EXPECT_EQ(indexOf(run, FULL_VOLUME), 2);
      EXPECT_EQ(indexOf(run, "mode 13h"), 3);
    } else {
      EXPECT_TRUE(run.eventsStartingWith("music").empty()) << run.eventLog();
    }
  }
}

TEST(SettingsMusic, DriveCThatCannotBeWrittenStopsWithTheRuntimeErrorReport) {
  struct Case {
    const char* what;
    int status;
    bool needsPermissions;  // root writes into read-only folders anyway
  };
  for (const Case& c :
       {Case{"drive C is a regular file", 3, false}, Case{"the settings folder is read-only", 5, true}}) {
    SCOPED_TRACE(c.what);
    if (c.needsPermissions && geteuid() == 0) continue;
    const fs::path base = freshScratchFolder("drive-c");
    RunOptions o;
    o.settings = std::nullopt;
    if (c.status == 3) {
      o.driveC = base / "drive_c";
      std::ofstream(o.driveC) << "a file, not a folder";
    } else {
      o.driveC = base / "drive_c";
      fs::create_directories(o.driveC / "zentrova" / "quorblex");
      ::chmod((o.driveC / "zentrova" / "quorblex").c_str(), 0555);
    }
    o.script = "at 5 key 1\nat 60 end\n";
    GameRun run = runGame(o);
    EXPECT_EQ(run.status, c.status) << run.err;
    char report[32];
    std::snprintf(report, sizeof report, "Runtime error %03d at ", c.status);
    EXPECT_TRUE(std::regex_match(run.err, std::regex(std::string(report) + "[^\n]+\\.\n?"))) << run.err;
    EXPECT_GE(indexOf(run, "text " + QUESTION_3), 0) << "asked first";
    EXPECT_EQ(indexOf(run, "mode 13h"), -1) << "stopped still in text mode";
    EXPECT_TRUE(run.eventsStartingWith("music").empty()) << "no music before the file was written";
    ::chmod((o.driveC / "zentrova" / "quorblex").c_str(), 0755);
    fs::remove_all(base);
  }
}

// One run that answers "1", plays, switches the sound off and on again with
// F2 and quits with a score of 0, with its sound rendered.
const GameRun& musicRun() {
  static const GameRun run = [] {
    RunOptions o;
    o.settings = std::nullopt;
    o.captureWav = true;
    // A walk in which no letters make a bad word before the quit, whose
    // message would hold up the Esc past its retrace.
    o.seed = 3;
    o.script = std::string("at 5 key 1\n") + START_GAME +
               "at 500 key F2\n"
               "at 700 key F2\n"
               "at 900 key Esc\n"
               "at 910 key y\n";
    return runGame(o);
  }();
  return run;
}

TEST(SettingsMusic, MusicCallsAtTheStartOnF2AndAtTheExit) {
  const GameRun& run = musicRun();
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<GameEvent> music = run.eventsStartingWith("music");
  std::vector<std::string> expected = {"music init", MUSIC_PLAY, FULL_VOLUME, "music volumes 0 0 0 0", FULL_VOLUME};
  for (int i = 127; i >= 0; --i) {
    const std::string v = std::to_string(2 * i);
    expected.push_back("music volumes " + v + " " + v + " " + v + " " + v);
  }
  expected.push_back("music stop");
  std::vector<std::string> got;
  for (const auto& e : music) got.push_back(e.what);
  EXPECT_EQ(got, expected);
  ASSERT_EQ(music.size(), expected.size());

  // F2 changes the volume at once; the fade steps once per retrace, and the
  // music stops just before the end.
  const int firstF2 = indexOf(run, "key 60");
  ASSERT_GE(firstF2, 0);
  EXPECT_EQ(indexOf(run, "music volumes 0 0 0 0"), firstF2 + 1);
  for (std::size_t i = 6; i < 5 + 128; ++i)
    EXPECT_NEAR(music[i].ms - music[i - 1].ms, 1000.0 / 70.086, 0.01) << music[i].what;
  EXPECT_EQ(run.events.back().what, "exit 0");
  EXPECT_EQ(run.events[run.events.size() - 2].what, "music stop");
}

TEST(SettingsMusic, TheSoundFollowsTheCalls) {
  const GameRun& run = musicRun();
  ASSERT_EQ(run.status, 0) << run.err;
  int rate = 0;
  const std::vector<int16_t> s = readWav(run.wav, rate);
  ASSERT_EQ(rate, 48000);
  std::vector<GameEvent> music = run.eventsStartingWith("music");
  ASSERT_EQ(music.size(), 134u) << run.eventLog();
  const double started = music[1].ms, off = music[3].ms, on = music[4].ms, fade = music[5].ms, stop = music[133].ms;

  const double playing = levelDb(s, rate, started + 100, started + 2100);
  EXPECT_GT(playing, -35.0) << "music after answering 1";
  EXPECT_LT(levelDb(s, rate, off + 20, on), -70.0) << "silent after F2";
  EXPECT_GT(levelDb(s, rate, on + 50, fade), playing - 6) << "back after the second F2";
  // The fade: each quarter quieter than the one before, the last far below.
  const double quarter = (stop - fade) / 4;
  double previous = levelDb(s, rate, fade, fade + quarter);
  EXPECT_GT(previous, playing - 6);
  for (int q = 1; q < 4; ++q) {
    const double level = levelDb(s, rate, fade + q * quarter, fade + (q + 1) * quarter);
    EXPECT_LT(level, previous) << "quarter " << q;
    previous = level;
  }
  EXPECT_LT(levelDb(s, rate, stop - 100, stop), playing - 20);
}

TEST(SettingsMusic, QuietSwitchLeavesTheMusicAloneAndSkipsTheFade) {
  RunOptions o;
  o.args = {"-s"};
  o.settings = "sound=\r\non\r\n";
  o.script = std::string(START_GAME) + "at 500 key Esc\nat 510 key y\n";
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> got;
  for (const auto& e : run.eventsStartingWith("music")) got.push_back(e.what);
  EXPECT_EQ(got, (std::vector<std::string>{"music init", MUSIC_PLAY, FULL_VOLUME, "music stop"}));
}

}  // namespace
