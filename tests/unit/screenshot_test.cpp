#include "host/window/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
  const std::string savedHome = oldHome ? oldHome : "";
  for (const Case& c : {Case{"the variable", "/srv/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/pics"},
                        Case{"the user-dirs file", nullptr,
                             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                             h + "/Bilder"},
                        Case{"an absolute path there", nullptr, "XDG_PICTURES_DIR=\"/data/p\"\n", "/data/p"},
                        Case{"a relative one is not taken", "", "XDG_PICTURES_DIR=\"Bilder\"\n", h},
                        Case{"nothing: the home folder", nullptr, nullptr, h}}) {
    SCOPED_TRACE(c.label);
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (c.userDirs) std::ofstream(home / ".config" / "user-dirs.dirs") << c.userDirs;
    setenv("HOME", h.c_str(), 1);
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

}  // namespace
