#include "host/window/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "host/files/png_file.h"
#include "host/files/printable.h"
#include "host/files/safe_files.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/window/picture_scaler.h"

namespace host {

namespace {

constexpr int FOUR_THREE_W = 1280, FOUR_THREE_H = 960;

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file: a quoted path,
// absolute or under $HOME. Only a regular file of a sensible size is read,
// and a named pipe in its place does not hold the key up.
std::string fromUserDirs() {
  constexpr std::size_t MAX_USER_DIRS = 64 * 1024;
  std::vector<char> bytes;
  if (readRegularFile(xdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", bytes, MAX_USER_DIRS) != 0)
    return "";
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) return "";
    std::string path = line.substr(key.size(), end - key.size());
    if (path.rfind("$HOME", 0) == 0) path = homeFolder() + path.substr(5);
    return path.size() > 1 && path[0] == '/' ? path : "";
  }
  return "";
}

int createPicture(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Creates both files afresh (never through a link, never over a file),
// stepping the stem's number while either name is taken; 0 or the errno.
int createPictures(const std::string& base, std::string& stem, int& asIs, int& fourThree) {
  for (int n = 1; n < 1000; ++n) {
    stem = n == 1 ? base : base + "-" + std::to_string(n);
    asIs = createPicture(stem + ".png");
    if (asIs < 0 && errno == EEXIST) continue;
    if (asIs < 0) return errno;
    fourThree = createPicture(stem + "-4x3.png");
    if (fourThree >= 0) return 0;
    const int err = errno;
    ::close(asIs);
    ::unlink((stem + ".png").c_str());
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

}  // namespace

std::string picturesFolder() {
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && p[0] == '/') return p;
  if (std::string p = fromUserDirs(); !p.empty()) return p;
  return homeFolder();
}

std::string screenshotStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
  return text;
}

Screenshot saveScreenshot(const std::string& folder, const std::string& stamp) {
  Screenshot shot;
  if (folder.empty() || !makeHostFolders(folder)) {
    shot.line = "quorblex: no folder for screenshots (set XDG_PICTURES_DIR)";
    return shot;
  }
  // A second image in the same second gets a number; nothing is replaced.
  std::string stem;
  int asIs = -1, fourThree = -1;
  if (const int err = createPictures(folder + "/quorblex-" + stamp, stem, asIs, fourThree)) {
    shot.line = "quorblex: cannot write a screenshot into " + printable(folder) + ": " + std::strerror(err);
    return shot;
  }
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  renderDisplay(rgb, w, h);
  const std::vector<uint32_t> wide = scaleImage(rgb, w, h, FOUR_THREE_W, FOUR_THREE_H, Scaling::SHARP);
  // Written whole, or neither is left (a full disk, the file-size limit).
  const bool wrote = writePngRgb(asIs, w, h, rgb.data());
  if (!writePngRgb(fourThree, FOUR_THREE_W, FOUR_THREE_H, wide.data()) || !wrote) {
    ::unlink((stem + ".png").c_str());
    ::unlink((stem + "-4x3.png").c_str());
    shot.line =
        "quorblex: cannot write a screenshot into " + printable(folder) + " (the disk is full or the file too large)";
    return shot;
  }
  shot.asIs = stem + ".png";
  shot.fourThree = stem + "-4x3.png";
  shot.line = "quorblex: screenshot saved: " + printable(shot.asIs) + " and " + printable(shot.fourThree);
  return shot;
}

}  // namespace host
