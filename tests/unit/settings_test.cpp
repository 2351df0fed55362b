// loadSettings in-process on drive C of a temporary folder, and the music
// kit's calls. The virtual machine stands behind the host calls; keys are
// put straight into its keyboard buffer.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/keyboard.h"
#include "host/audio/audio_stream.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "shell/music.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Points drive C at a folder for the life of the object, then puts back
// whatever was there before.
class DriveC {
 public:
  explicit DriveC(const fs::path& folder) {
    if (const char* old = std::getenv("QUORBLEX_DRIVE_C")) old_ = old;
    setenv("QUORBLEX_DRIVE_C", folder.c_str(), 1);
  }
  ~DriveC() {
    if (old_)
      setenv("QUORBLEX_DRIVE_C", old_->c_str(), 1);
    else
      unsetenv("QUORBLEX_DRIVE_C");
  }

 private:
  std::optional<std::string> old_;
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh drive C for every test, and the data folder as the current
// directory, so that "quorblex.mod" is the game's own tune.
class Settings : public testing::Test {
 protected:
  void SetUp() override {
    driveC_ =
        freshScratchFolder(std::string("settings_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    useDriveC_.emplace(driveC_);
    oldDir_ = fs::current_path();
    fs::current_path(QUORBLEX_DATA_DIR);
    hostSetVideoMode(VIDEO_MODE_TEXT);  // a clear text screen
    flushKeys();
    runSettings.musicEnabled = 0;
  }
  void TearDown() override {
    musicStop();
    fs::current_path(oldDir_);
    useDriveC_.reset();
    fs::remove_all(driveC_);
  }

  fs::path folder() const { return driveC_ / "zentrova" / "quorblex"; }
  fs::path file() const { return folder() / "quorblex.cfg"; }
  void writeSettings(const std::string& bytes) {
    fs::create_directories(folder());
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  static void press(const std::string& keys) {
    for (char c : keys) host::pushKey(static_cast<uint8_t>(c), 0);
  }

  fs::path driveC_, oldDir_;
  std::optional<DriveC> useDriveC_;
};

struct SettingsCase {
  const char* what;
  std::string bytes;
  int16_t music;
};

TEST_F(Settings, OnlyASecondLineOfExactlyOnTurnsTheMusicOn) {
  const std::vector<SettingsCase> cases = {
      {"as written", "sound=\r\non\r\n", 1},
      {"off", "sound=\r\noff\r\n", 0},
      {"letter case", "sound=\r\nOn\r\n", 0},
      {"trailing space", "sound=\r\non \r\n", 0},
      {"leading space", "sound=\r\n on\r\n", 0},
      {"no second line", "sound=\r\n", 0},
      {"one line sound=on", "sound=on\r\n", 0},
      {"one line without its end", "sound=on", 0},
      {"empty file", "", 0},
      {"first line anything", "music: yes please!\r\non\r\n", 1},
      {"first line empty", "\r\non\r\n", 1},
      {"LF line ends", "sound=\non\n", 1},
      {"last line without its end", "sound=\r\non", 1},
      {"third line ignored", "sound=\r\non\r\noff\r\n", 1},
      {"Ctrl-Z after the second line", "sound=\r\non\x1a junk", 1},
      {"Ctrl-Z before the second line", "sound=\r\n\x1aon\r\n", 0},
      {"first line of 300 characters", std::string(300, 'x') + "\r\non\r\n", 1},
      {"first line of 255 then \"on\"", std::string(255, 'x') + "on\r\non\r\n", 1},
      {"second line \"on\" and 300 more", "sound=\r\non" + std::string(300, ' ') + "\r\n", 0},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    musicStop();
    writeSettings(c.bytes);
    runSettings.musicEnabled = 1 - c.music;
    loadSettings();
    EXPECT_EQ(runSettings.musicEnabled, c.music);
    // The music plays exactly when it is wanted.
    EXPECT_EQ(host::audio::musicPlaying(), c.music == 1);
    // A file that could be read is left as it was, and nothing was asked.
    EXPECT_EQ(readAll(file()), c.bytes);
    EXPECT_EQ(host::textScreenLines().at(0), "");
  }
}

TEST_F(Settings, FirstStartAsksUntilZeroOrOneAndWritesTheAnswer) {
  struct Answer {
    std::string keys;
    int16_t music;
    std::string file;
  };
  for (const Answer& a : {Answer{"x2 \r\x1b"
                                 "1"
                                 "0",
                                 1, "sound=\r\non\r\n"},
                          Answer{"Y"
                                 "0"
                                 "1",
                                 0, "sound=\r\noff\r\n"}}) {
    SCOPED_TRACE(a.file);
    musicStop();
    fs::remove_all(driveC_ / "zentrova");
    hostSetVideoMode(VIDEO_MODE_TEXT);
    press(a.keys);
    loadSettings();

    EXPECT_EQ(runSettings.musicEnabled, a.music);
    EXPECT_EQ(host::audio::musicPlaying(), a.music == 1);
    EXPECT_EQ(readAll(file()), a.file);
    // Written whole through a temporary file: nothing else is left beside it.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"quorblex.cfg"});

    const std::vector<std::string> screen = host::textScreenLines();
    EXPECT_EQ(screen.at(0), "Choose sound:");
    EXPECT_EQ(screen.at(1), "0 - no sound whatsoever");
    EXPECT_EQ(screen.at(2), "1 - well yeah, I think I have a Soundblasterish thing or something like that");
    EXPECT_EQ(screen.at(3), "") << "a key was echoed";
    // The answer was the last key taken: the one typed after it still waits.
    ASSERT_TRUE(hostKeyPressed());
    EXPECT_EQ(hostReadKey(), a.keys.back());
  }
}

TEST_F(Settings, FolderPresentButFileMissingAsksAgain) {
  fs::create_directories(folder());
  std::ofstream(folder() / "quorblex.top", std::ios::binary) << "keep me";
  press("1");
  loadSettings();
  EXPECT_EQ(runSettings.musicEnabled, 1);
  EXPECT_EQ(readAll(file()), "sound=\r\non\r\n");
  EXPECT_EQ(readAll(folder() / "quorblex.top"), "keep me");
  EXPECT_EQ(host::textScreenLines().at(0), "Choose sound:");
}

TEST_F(Settings, SettingsPathThatIsAFolderIsAskedAboutAndTheWriteFailureStops) {
  // quorblex.cfg is a folder: it cannot be opened as a file, so the question
  // comes, and writing the answer over it fails with the runtime error report.
  fs::create_directories(file());
  EXPECT_EXIT(
      {
        press("0");
        loadSettings();
      },
      testing::ExitedWithCode(5), "Runtime error 005 at .*\\.");
}

TEST(Music, PlayFileResults) {
  const fs::path driveC = freshScratchFolder("music");
  DriveC useDriveC(driveC);
  fs::copy_file(fs::path(QUORBLEX_DATA_DIR) / "quorblex.mod", driveC / "tune.mod",
                fs::copy_options::overwrite_existing);
  std::ofstream(driveC / "notes.txt", std::ios::binary) << "not a module at all, only a line of text\r\n";

  // Harmless with nothing playing.
  musicStop();
  musicSetVolumes(0, 0, 0, 0);
  musicStop();

  int16_t result = -1;
  musicInit();
  musicPlayFile(result, 7, 14000, 0, 4, "c:\\missing.mod");
  EXPECT_NE(result, 0);
  musicPlayFile(result, 7, 14000, 0, 4, "c:\\notes.txt");
  EXPECT_NE(result, 0);
  EXPECT_FALSE(host::audio::musicPlaying());

  musicPlayFile(result, 7, 14000, 0, 4, "c:\\tune.mod");
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(host::audio::musicPlaying());
  musicSetVolumes(255, 255, 255, 255);
  musicPlayFile(result, 7, 14000, 0, 4, "c:\\tune.mod");
  EXPECT_EQ(result, 2) << "already playing";

  // Stopping gives the player back: the tune can start again.
  musicStop();
  EXPECT_FALSE(host::audio::musicPlaying());
  musicPlayFile(result, 7, 14000, 0, 4, "c:\\tune.mod");
  EXPECT_EQ(result, 0);
  musicStop();
  fs::remove_all(driveC);
}

}  // namespace
