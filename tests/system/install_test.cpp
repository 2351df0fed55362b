// The installed program: "cmake --install" into a prefix of its own, then the
// installed program runs from an unrelated folder, finds its data in the
// installed data folder, and plays as the built one does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "harness.h"

namespace {

fs::path installedPrefix() {
  static const fs::path prefix = [] {
    fs::path p = fs::temp_directory_path() / ("quorblex-install-" + std::to_string(getpid()));
    fs::remove_all(p);
    std::string command = std::string("'") + QUORBLEX_CMAKE + "' --install '" + QUORBLEX_BUILD_DIR +
                          "' --prefix '" + p.string() + "' >'" + p.string() + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) return fs::path();
    return p;
  }();
  return prefix;
}

TEST(Installed, TheInstalledProgramPlaysFromAnyFolderAsTheBuiltOneDoes) {
  const fs::path prefix = installedPrefix();
  ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
  for (const char* file : {"bin/quorblex", "share/quorblex/quorblex.pic", "share/quorblex/quorblex.w3",
                           "share/quorblex/quorblex.w4", "share/quorblex/quorblex.w5",
                           "share/quorblex/quorblex.mod", "share/man/man6/quorblex.6.gz",
                           "share/icons/hicolor/16x16/apps/quorblex.png",
                           "share/icons/hicolor/256x256/apps/quorblex.png", "share/doc/quorblex/NOTICES",
                           "share/doc/quorblex/LICENSE"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file << " is not installed";
  EXPECT_FALSE(fs::exists(prefix / "share/quorblex/quorblex_sprites.png")) << "a review picture is installed";

  // A whole short game with music (the tune is a data file too): the sound
  // question, the title, the intro page, a walk among the letters, quit,
  // the credits.
  RunOptions o;
  o.settings = std::nullopt;
  o.script = std::string("at 5 key 1\n") + START_GAME +
             "at 430 key Right\nat 600 key Down\nat 760 key Left\nat 1500 snap playfield\n"
             "at 2500 key Esc\nat 2510 key y\n";
  GameRun built = runGame(o);
  ASSERT_EQ(built.status, 0) << built.err;

  const fs::path elsewhere = fs::temp_directory_path() / ("quorblex-elsewhere-" + std::to_string(getpid()));
  fs::create_directories(elsewhere);
  o.program = prefix / "bin/quorblex";
  o.workDir = elsewhere;
  o.env["QUORBLEX_DATA"] = "";
  GameRun installed = runGame(o);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.eventLog(), built.eventLog()) << "the installed program plays otherwise";
  EXPECT_EQ(installed.vga("playfield").page, built.vga("playfield").page);
  EXPECT_NE(installed.find("music play quorblex.mod 7 14000 0 4 = 0"), nullptr) << "the tune was not found";
  EXPECT_EQ(installed.out, built.out) << "the credits differ";
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "the program left files in the folder it ran in";
  fs::remove_all(elsewhere);
  fs::remove_all(prefix);
}

}  // namespace
