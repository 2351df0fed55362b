// The installed program: "cmake --install" into a prefix of its own, then the
// installed program runs from an unrelated folder, finds its data in the
// installed data folder, and plays as the built one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "harness.h"
#include "temp_dir.h"

namespace {

fs::path installedPrefix() {
  static const fs::path prefix = [] {
    const fs::path p = testTempPath("install");
    fs::remove_all(p);
    std::string command = std::string("'") + QUORBLEX_CMAKE + "' --install '" + QUORBLEX_BUILD_DIR + "' --prefix '" +
                          p.string() + "' >'" + p.string() + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) return fs::path();
    return p;
  }();
  return prefix;
}

TEST(Installed, TheInstalledProgramPlaysFromAnyFolderAsTheBuiltOneDoes) {
  const fs::path prefix = installedPrefix();
  ASSERT_FALSE(prefix.empty()) << "cmake --install failed";
  for (const char* file :
       {QUORBLEX_INSTALL_BINDIR "/quorblex", "share/quorblex/quorblex.pic", "share/quorblex/quorblex.w3",
        "share/quorblex/quorblex.w4", "share/quorblex/quorblex.w5", "share/quorblex/quorblex.mod",
        "share/man/man6/quorblex.6.gz", "share/icons/hicolor/16x16/apps/quorblex.png",
        "share/icons/hicolor/256x256/apps/quorblex.png", "share/doc/quorblex/NOTICES", "share/doc/quorblex/LICENSE"})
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

  const fs::path elsewhere = freshScratchFolder("elsewhere");
  o.program = prefix / QUORBLEX_INSTALL_BINDIR / "quorblex";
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

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // the start of standard output
  const char* err;  // standard error, whole
};

class HostCommandLine : public testing::TestWithParam<CommandLineCase> {};

// The host's own options end the program before the game starts, with the
// game's switches beside them ignored.
TEST_P(HostCommandLine, PrintsAndEndsWithItsStatus) {
  const CommandLineCase& c = GetParam();
  RunOptions o;
  o.args = c.args;
  o.script = "at 1 end\n";
  GameRun run = runGame(o);
  EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
  EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.name << ": " << run.out;
  EXPECT_EQ(run.err, c.err) << c.name;
  EXPECT_TRUE(run.events.empty()) << c.name << ": the game started";
  if (std::string(c.name) == "help") {
    for (const char* part : {"\nKeys:\n", "\nFiles:\n", "\nEnvironment:\n", "\nExit status:\n", "  -df "}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << "the usage lacks " << part;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostCommandLine,
    testing::Values(CommandLineCase{"help", {"-f", "--help"}, 0, "Usage: quorblex ", ""},
                    CommandLineCase{"version", {"--version", "-s"}, 0, "quorblex 1.", ""},
                    CommandLineCase{"unknown", {"--fly"}, 2, "", "quorblex: unknown option --fly (see --help)\n"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
