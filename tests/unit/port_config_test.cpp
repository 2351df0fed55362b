/*
 * Drives host::PortConfig through a settings file on disk: load it, lay the command line's options
 * over it, remember the window's state, save, then read the bytes back. A load that fails gives a
 * one-line report and makes the later save leave the file alone. The order counts: load, then
 * applyOptions, then remember and save, and values that came from options must not reach the file.
 * The options are state of the whole process, so the fixture clears them before each of its tests.
 * The rest covers folder names, writing through links and the first window size.
 */
#include "host/port/port_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/pc/machine.h"
#include "host/port/host_options.h"
#include "host/window/window_settings.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class PortConfigFile : public testing::Test {
 protected:
  void SetUp() override { setOptions({}); }
  void write(const std::string& text) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  // Builds an argv as main would get it, with the program's name first. The pointers lead into the
  // strings of args, so args must not grow once argv is filled.
  static void setOptions(std::vector<std::string> args) {
    args.insert(args.begin(), "quorblex");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    host::readHostOptions(static_cast<int>(argv.size()), argv.data());
  }
  // Declared before dir_ and path_, since members are initialised in this order and both are built
  // from its path.
  const ScratchDir scratch_{"port-config"};
  // Not made: the file's folder and the one above it are missing until written.
  const fs::path dir_ = scratch_.path() / "home", path_ = dir_ / "quorblex" / "quorblex.conf";
};

TEST_F(PortConfigFile, ReadsEveryKeyAndKeepsCommentsAndStrangersWhenRewritten) {
  // Blanks around the key, the value and the equals sign do not matter: "  window_size=800x600  "
  // reads as 800 by 600 and is later rewritten as "window_size = 1000x750".
  const std::string text =
      "# mine\n"
      "full_screen = yes\n"
      "  window_size=800x600  \n"
      "; also mine\n"
      "colour_of_the_sky = green\n"
      "scaling = integer\naspect = square\ndisplay = 1\nvsync = yes\n"
      "pause_when_left = no\nmusic_volume = 40\neffects_volume = 0\n";
  write(text);
  host::PortConfig config;
  ASSERT_EQ(config.load(path_.string()), "");
  const host::PortSettings& s = config.settings();
  EXPECT_TRUE(s.fullScreen);
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_EQ(s.scaling, "integer");
  EXPECT_EQ(s.aspect, "square");
  EXPECT_EQ(s.display, 1);
  EXPECT_TRUE(s.vsync);
  EXPECT_FALSE(s.pauseWhenLeft);
  EXPECT_EQ(s.musicVolume, 40);
  EXPECT_EQ(s.effectsVolume, 0);

  // remember carries the window's state alone: full screen, width and height, display. The other
  // keys must keep what the file said.
  config.remember(false, 1000, 750, 0);
  ASSERT_TRUE(config.save());
  const std::string after = readFile(path_);
  EXPECT_NE(after.find("# mine\n"), std::string::npos);
  EXPECT_NE(after.find("; also mine\n"), std::string::npos);
  EXPECT_NE(after.find("colour_of_the_sky = green\n"), std::string::npos) << "unknown keys are kept";
  EXPECT_NE(after.find("full_screen = no\n"), std::string::npos) << after;
  EXPECT_NE(after.find("window_size = 1000x750\n"), std::string::npos) << after;
  EXPECT_NE(after.find("display = 0\n"), std::string::npos) << after;
  EXPECT_NE(after.find("scaling = integer\n"), std::string::npos) << after;
  // Nothing else in the folder: the temporary file is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

// One bad line refuses the whole file. The settings fall back to the defaults, and the object then
// holds off saving so that the player's text is not lost.
TEST_F(PortConfigFile, ABrokenFileIsReportedInOneLineAndLeftAlone) {
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case& c :
       {Case{"full_screen = maybe\n", "full_screen takes yes or no"},
        Case{"# fine\nwindow_size = 10x10\n", ":3: window_size takes"}, Case{"window_size = 0\n", "window_size takes"},
        Case{"scaling = blurry\n", "scaling takes sharp, integer or nearest"},
        Case{"music_volume = 101\n", "music_volume takes 0..100"}, Case{"display = -1\n", "display takes"},
        Case{"just words\n", ":2: not \"key = value\""}, Case{" = 3\n", "a value without a key"}}) {
    SCOPED_TRACE(c.text);
    write(std::string("scaling = nearest\n") + c.text);
    host::PortConfig config;
    const std::string report = config.load(path_.string());
    EXPECT_NE(report.find(c.why), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(config.settings().scaling, "sharp") << "all defaults, not the lines before the fault";
    config.remember(true, 640, 480, 0);
    // save returns true although it writes nothing, so its result does not tell whether the file
    // changed.
    EXPECT_TRUE(config.save());
    EXPECT_EQ(readFile(path_), std::string("scaling = nearest\n") + c.text) << "not rewritten";
  }
}

TEST_F(PortConfigFile, AFileThatCannotBeReadIsNotRewritten) {
  fs::create_directories(path_);  // a folder where the file should be
  host::PortConfig config;
  EXPECT_NE(config.load(path_.string()).find("is not a file"), std::string::npos);
  config.remember(true, 640, 480, 0);
  EXPECT_TRUE(config.save());
  EXPECT_TRUE(fs::is_directory(path_));
  fs::remove(path_);
  if (geteuid() == 0) return;  // root reads every file
  write("scaling = nearest\n");
  fs::permissions(path_, fs::perms::none);
  host::PortConfig locked;
  EXPECT_NE(locked.load(path_.string()).find("cannot read"), std::string::npos);
  locked.remember(true, 640, 480, 0);
  locked.save();
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readFile(path_), "scaling = nearest\n");
}

TEST_F(PortConfigFile, OptionsOverrideForOneRunAndAreNotWrittenBack) {
  write("full_screen = no\nscaling = nearest\n");
  setOptions({"--full-screen", "--scaling=integer", "--window-size", "3", "--no-pause", "--latency=original"});
  host::PortConfig config;
  ASSERT_EQ(config.load(path_.string()), "");
  ASSERT_EQ(config.applyOptions(), "");
  EXPECT_TRUE(config.settings().fullScreen);
  EXPECT_EQ(config.settings().latency, "original");
  EXPECT_EQ(config.settings().scaling, "integer");
  EXPECT_EQ(config.settings().scale, 3);
  EXPECT_FALSE(config.settings().pauseWhenLeft);
  // The options of this run govern these keys, so the remembered full screen and 1200x900 must not
  // reach the file: full_screen stays no and window_size, which was missing, is written as auto.
  config.remember(true, 1200, 900, 0);
  ASSERT_TRUE(config.save());
  const std::string after = readFile(path_);
  EXPECT_NE(after.find("full_screen = no\n"), std::string::npos) << after;
  EXPECT_NE(after.find("scaling = nearest\n"), std::string::npos) << after;
  EXPECT_NE(after.find("window_size = auto\n"), std::string::npos) << after;
  EXPECT_NE(after.find("pause_when_left = yes\n"), std::string::npos) << after;

  setOptions({"--screenshot-dir=shots"});
  host::PortConfig shots;
  shots.load(path_.string());
  ASSERT_EQ(shots.applyOptions(), "");
  EXPECT_EQ(host::absoluteFolder(shots.settings().screenshotDir), (fs::current_path() / "shots").string());
  ASSERT_TRUE(shots.save());
  EXPECT_NE(readFile(path_).find("screenshot_dir = \n"), std::string::npos) << "an option is not written back";

  setOptions({"--effects-volume=loud"});
  host::PortConfig bad;
  bad.load(path_.string());
  EXPECT_EQ(bad.applyOptions(), "quorblex: --effects-volume: effects_volume takes 0..100, not \"loud\"");
  setOptions({"--latency=none"});
  host::PortConfig noLatency;
  noLatency.load(path_.string());
  EXPECT_EQ(noLatency.applyOptions(), "quorblex: --latency: latency takes low or original, not \"none\"");
  setOptions({});
}

TEST_F(PortConfigFile, AMissingFileIsWrittenWithItsComments) {
  host::PortConfig config;
  // A missing file is no error: load gives an empty report, and save then makes the folders and
  // the file from the defaults.
  ASSERT_EQ(config.load(path_.string()), "");
  ASSERT_TRUE(config.save());
  host::PortConfig again;
  ASSERT_EQ(again.load(path_.string()), "") << readFile(path_);
  EXPECT_EQ(again.text(), readFile(path_)) << "read back as written";
  EXPECT_NE(readFile(path_).find("# Music volume"), std::string::npos);
}

TEST(PortWindowPosition, RememberedAndReadBack) {
  host::PortConfig config;
  // Both numbers are needed, with nothing after them, and 99999 lies outside the range that
  // rememberPosition is held to below.
  for (const char* bad : {"middle", "10", "10,", ",10", "10,20,30", "99999,0"})
    EXPECT_NE(config.set("window_position", bad, false), "") << bad;
  EXPECT_FALSE(config.settings().placed) << "a bad value sets nothing";
  ASSERT_EQ(config.set("window_position", "-20,35", false), "") << "left of the first display";
  EXPECT_TRUE(config.settings().placed);
  EXPECT_EQ(config.settings().windowX, -20);
  // Where set refuses a number out of range, rememberPosition clamps it to -16384..16384, so that
  // the next load does not refuse the file.
  config.rememberPosition(100000, -100000);
  EXPECT_NE(config.text().find("window_position = 16384,-16384\n"), std::string::npos) << "as the file takes it";
  config.rememberPosition(100, 50);
  EXPECT_NE(config.text().find("window_position = 100,50\n"), std::string::npos) << config.text();
  ASSERT_EQ(config.set("window_position", "auto", false), "");
  EXPECT_FALSE(config.settings().placed);
}

TEST(PortFolders, AsAPlayerWritesThem) {
  const std::string home = host::homeFolder();
  EXPECT_EQ(host::absoluteFolder(""), "");
  EXPECT_EQ(host::absoluteFolder("/tmp/shots"), "/tmp/shots");
  EXPECT_EQ(host::absoluteFolder("~"), home);
  EXPECT_EQ(host::absoluteFolder("~/Pictures/q"), home + "/Pictures/q");
  EXPECT_EQ(host::absoluteFolder("q"), (fs::current_path() / "q").string());
  // "~" counts as home when it stands alone or before a slash; otherwise the text is a plain
  // relative name.
  EXPECT_EQ(host::absoluteFolder("~someone"), (fs::current_path() / "~someone").string()) << "no other users' homes";
}

TEST_F(PortConfigFile, ALinkOfThePlayersIsWrittenThroughAndKept) {
  fs::create_directories(path_.parent_path());
  const fs::path dotfiles = dir_ / "dotfiles";
  fs::create_directories(dotfiles);
  std::ofstream(dotfiles / "quorblex.conf") << "precious\n";
  // The target is resolved from the link's own folder, home/quorblex, so it leads to home/dotfiles
  // and not to a place under the current folder.
  fs::create_symlink("../dotfiles/quorblex.conf", path_);  // relative, as dotfile managers make them
  ASSERT_TRUE(host::writeFileWhole(path_.string(), "scaling = sharp\n"));
  EXPECT_TRUE(fs::is_symlink(path_)) << "the link stays";
  EXPECT_EQ(readFile(dotfiles / "quorblex.conf"), "scaling = sharp\n") << "its target is the file written";
  EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1) << "no temporary left";
  EXPECT_FALSE(host::writeFileWhole((dotfiles / "quorblex.conf" / "under-a-file").string(), "x")) << "no folder there";
}

TEST_F(PortConfigFile, ALinkOfAnotherUsersIsNeitherFollowedNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link away";
  fs::create_directories(path_.parent_path());
  std::ofstream(dir_ / "private") << "secret\n";
  fs::create_symlink(dir_ / "private", path_);
  // lchown changes the link itself; chown would follow it and change the private file's owner.
  ASSERT_EQ(::lchown(path_.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(host::writeFileWhole(path_.string(), "scaling = sharp\n"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(readFile(dir_ / "private"), "secret\n");
}

TEST_F(PortConfigFile, AWindowSizeIsRememberedOnlyAsOneTheFileTakesBack) {
  struct Case {
    int width, height;
    const char* written;
  };
  // Each side is clamped by itself, width to 320..16384 and height to 200..16384, without keeping
  // the shape: 20000x300 becomes 16384x300.
  for (const Case& c : {Case{200, 100, "320x200"}, Case{20000, 300, "16384x300"}, Case{800, 17000, "800x16384"},
                        Case{1000, 750, "1000x750"}}) {
    SCOPED_TRACE(c.written);
    // Without this the second case would load the size saved by the first.
    fs::remove_all(dir_);
    host::PortConfig config;
    ASSERT_EQ(config.load(path_.string()), "");
    config.remember(false, c.width, c.height, 0);
    ASSERT_TRUE(config.save());
    EXPECT_NE(readFile(path_).find(std::string("window_size = ") + c.written + "\n"), std::string::npos)
        << readFile(path_);
    host::PortConfig again;
    EXPECT_EQ(again.load(path_.string()), "") << "read back";
  }
}

TEST_F(PortConfigFile, ALargeFileOrANamedPipeIsRefusedBeforeItIsRead) {
  fs::create_directories(path_.parent_path());
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a load that
  // simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  host::PortConfig pipe;
  EXPECT_NE(pipe.load(path_.string()).find("is not a file"), std::string::npos) << "without waiting for a writer";
  fs::remove(path_);
  {
    std::ofstream big(path_, std::ios::binary);
    big.seekp(1 << 30);  // a sparse gigabyte
    big << '\n';
  }
  host::PortConfig large;
  EXPECT_NE(large.load(path_.string()).find("too large"), std::string::npos);
  EXPECT_EQ(fs::file_size(path_), (1u << 30) + 1) << "left as it is";
}

TEST_F(PortConfigFile, ControlCharactersInAReportAreEscaped) {
  write("scaling = \x1b[2J\x07\n");
  host::PortConfig config;
  const std::string report = config.load(path_.string());
  // The report must hold the escapes as visible text, a backslash, an x and two digits, so that
  // showing it cannot send commands to the terminal.
  EXPECT_NE(report.find("\\x1b[2J\\x07"), std::string::npos) << report;
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

TEST(PortWindowSize, DefaultIsTheLargest43SizeThatFits) {
  struct Case {
    const char* label;
    const char* size;
    const char* aspect;
    int usableW, usableH, width, height;
    const char* scaling = "sharp";
  };
  // With sharp scaling the automatic size keeps the shape asked for: 960x720 is three times
  // 320x240, and 1600x1000 is five times 320x200 for square pixels. Integer scaling takes whole
  // multiples of 320x200 for each side alone, so 1920x1050 gives 4 * 320 = 1280 by 5 * 200 = 1000.
  // A tiny desktop still gets 320x240, though it does not fit, and a size or scale given outright
  // is used as it is: 1000x700 stands on 800x600.
  for (const Case& c :
       {Case{"xvfb 1024x768", "auto", "4:3", 1024, 768, 960, 720},
        Case{"laptop with a panel", "auto", "4:3", 1366, 738, 920, 690},
        Case{"full hd", "auto", "4:3", 1920, 1050, 1280, 960},
        Case{"square pixels", "auto", "square", 1920, 1050, 1600, 1000},
        Case{"tiny desktop", "auto", "4:3", 300, 200, 320, 240}, Case{"a scale", "2", "4:3", 1920, 1050, 640, 480},
        Case{"a size", "1000x700", "4:3", 800, 600, 1000, 700},
        Case{"integer on full hd: 4 by 5", "auto", "4:3", 1920, 1050, 1280, 1000, "integer"},
        Case{"integer on xvfb: 3 by 3", "auto", "4:3", 1024, 768, 960, 600, "integer"},
        Case{"integer, square pixels", "auto", "square", 1920, 1050, 1600, 1000, "integer"},
        Case{"integer, a scale stands", "2", "4:3", 1920, 1050, 640, 480, "integer"}}) {
    SCOPED_TRACE(c.label);
    host::PortConfig config;
    ASSERT_EQ(config.set("window_size", c.size, false), "");
    ASSERT_EQ(config.set("aspect", c.aspect, false), "");
    ASSERT_EQ(config.set("scaling", c.scaling, false), "");
    int w = 0, h = 0;
    host::windowSizeFor(config.settings(), c.usableW, c.usableH, w, h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

}  // namespace
