// The window machine on the desktop: what it does without a display.
#include <gtest/gtest.h>

#include <chrono>

#include "harness.h"
#include "temp_dir.h"

namespace {

TEST(Desktop, WithoutADisplayItSaysSoAndEndsAtOnceWritingNothing) {
  struct Case {
    const char* label;
    std::map<std::string, std::string> env;
  };
  // The first case has no variable to follow, the others name a display that cannot be reached;
  // both ways must end in the same message and status.
  for (const Case& c : {Case{"nothing named", {}}, Case{"a server that is not there", {{"DISPLAY", ":31987"}}},
                        Case{"a wayland socket that is not there", {{"WAYLAND_DISPLAY", "wayland-no"}}}}) {
    SCOPED_TRACE(c.label);
    RunOptions o;
    o.settings = std::nullopt;
    // Whatever the tester's own session sets must not reach the program, or it could find a real
    // display or pick another machine.
    o.unsetEnv = {"QUORBLEX_MACHINE", "QUORBLEX_KEYS",   "QUORBLEX_CAPTURE",
                  "DISPLAY",          "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // This assignment replaces the whole map, so the folders below have to be added after it.
    o.env = c.env;
    // A new empty home for each case lets the check at the end catch even an empty folder left
    // behind.
    const fs::path home = freshScratchFolder("nodisplay");
    o.env["HOME"] = home.string();
    o.env["XDG_CONFIG_HOME"] = (home / "config").string();
    o.env["XDG_STATE_HOME"] = (home / "state").string();
    o.env["XDG_DATA_HOME"] = (home / "data").string();
    // The measured time includes starting the process, and a steady clock is not moved by changes
    // to the system time.
    const auto started = std::chrono::steady_clock::now();
    GameRun run = runGame(o);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("DISPLAY"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("WAYLAND_DISPLAY"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    EXPECT_LT(took, std::chrono::seconds(1)) << "it gives up at once";
    EXPECT_FALSE(fs::exists(run.driveC)) << "drive C untouched";
    EXPECT_TRUE(fs::is_empty(home)) << "no configuration or state written";
    fs::remove_all(home);
  }
}

}  // namespace
