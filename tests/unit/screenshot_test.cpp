/*
 * These tests run the screenshot code against real files in per-process scratch folders and check
 * what is on disk afterwards. One asks where pictures should go while the environment and a
 * user-dirs file change. The other two save pictures, first into a folder whose names are partly
 * taken, then under a file-size limit too small for a picture. Each test empties its folder before
 * use and removes it at the end. The first changes process-wide environment variables, and the
 * last confines its limit to a forked child.
 */
#include "host/window/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/files/stop_signals.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(Screenshot, PicturesGoWhereTheDesktopSays) {
  const fs::path home = testTempPath("screenshot-home");
  fs::remove_all(home);
  fs::create_directories(home / ".config");
  struct Case {
    const char* label;
    const char* pictures;  // XDG_PICTURES_DIR, null for unset
    const char* userDirs;  // ~/.config/user-dirs.dirs, null for none
    std::string expect;
  };
  const std::string h = home.string();
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because the pointer from getenv may no longer be good after the setenv calls
  // below.
  const std::string savedHome = oldHome ? oldHome : "";
  // The variable beats the file, as /srv/pics over Bilder shows. The fourth case sets the variable
  // to an empty string, which counts as no answer, and since the file's path is relative too, the
  // home folder is left.
  for (const Case& c : {Case{"the variable", "/srv/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/pics"},
                        Case{"the user-dirs file", nullptr,
                             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                             h + "/Bilder"},
                        Case{"an absolute path there", nullptr, "XDG_PICTURES_DIR=\"/data/p\"\n", "/data/p"},
                        Case{"a relative one is not taken", "", "XDG_PICTURES_DIR=\"Bilder\"\n", h},
                        Case{"nothing: the home folder", nullptr, nullptr, h},
                        Case{"a named pipe there is not waited for", nullptr, "fifo", h}}) {
    SCOPED_TRACE(c.label);
    // The file of the case before would otherwise answer for the case that has none, and mkfifo
    // fails on a name that exists.
    fs::remove(home / ".config" / "user-dirs.dirs");
    // "fifo" is a marker, not file content. Nobody writes to the pipe, so a plain blocking open
    // for reading would hang the test here.
    if (c.userDirs && std::string(c.userDirs) == "fifo")
      ASSERT_EQ(::mkfifo((home / ".config" / "user-dirs.dirs").c_str(), 0600), 0);
    else if (c.userDirs)
      std::ofstream(home / ".config" / "user-dirs.dirs") << c.userDirs;
    setenv("HOME", h.c_str(), 1);
    // A set XDG_CONFIG_HOME could send the lookup away from the .config folder made above.
    unsetenv("XDG_CONFIG_HOME");
    if (c.pictures)
      setenv("XDG_PICTURES_DIR", c.pictures, 1);
    else
      unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(host::picturesFolder(), c.expect);
  }
  unsetenv("XDG_PICTURES_DIR");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(home);
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // directory_iterator gives names in no set order, so they are sorted to compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Each picture is a new file: a name taken (by a file, or a link planted
// meanwhile) steps the number, and nothing is written through a link.
TEST(Screenshot, ATakenNameStepsToTheNextAndNoLinkIsFollowed) {
  const fs::path folder = testTempPath("screenshot-names");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "precious") << "mine";
  // The link blocks the 4x3 name of the first try and the next file blocks the plain name of
  // number 2. Both pictures share one number, so 3 is the first that is free for the pair.
  fs::create_symlink(folder / "precious", folder / "quorblex-S-4x3.png");
  std::ofstream(folder / "quorblex-S-2.png") << "taken";
  const host::Screenshot shot = host::saveScreenshot(folder.string(), "S");
  EXPECT_EQ(shot.asIs, (folder / "quorblex-S-3.png").string()) << shot.line;
  EXPECT_EQ(shot.fourThree, (folder / "quorblex-S-3-4x3.png").string());
  // The list has no quorblex-S.png, so the abandoned first try leaves nothing behind. In byte
  // order '-' comes before '.', which puts the 4x3 picture first.
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"precious", "quorblex-S-2.png", "quorblex-S-3-4x3.png",
                                                       "quorblex-S-3.png", "quorblex-S-4x3.png"}));
  std::ifstream in(folder / "precious");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  fs::remove_all(folder);
}

// Past the file-size limit neither picture is left, and one line says so.
TEST(Screenshot, APictureNotWrittenWholeIsRemoved) {
  const fs::path folder = testTempPath("screenshot-limit");
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The limit is set in a child because it holds for a whole process, and a lowered hard limit
  // cannot normally be raised again.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Done before any write: passing the limit raises SIGXFSZ, which by default ends the process,
    // whereas with it ignored the write fails with an error.
    host::ignoreFileSizeSignal();
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const host::Screenshot shot = host::saveScreenshot(folder.string(), "S");
    // A failed expectation in the child would not reach the parent's test result, so the verdict
    // travels as the exit code.
    const bool said = shot.asIs.empty() && shot.line.find("cannot write a screenshot") != std::string::npos &&
                      shot.line.find('\n') == std::string::npos;
    ::_exit(said ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so a child ended by a signal fails here
  // as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "one line, no paths";
  EXPECT_TRUE(namesIn(folder).empty()) << "nothing left half written";
  fs::remove_all(folder);
}

}  // namespace
