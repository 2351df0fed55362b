#include "host/window/screenshot.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <vector>

#include "host/files/png_file.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/window/picture_scaler.h"

namespace host {

namespace {

constexpr int FOUR_THREE_W = 1280, FOUR_THREE_H = 960;

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file: a quoted path,
// absolute or under $HOME.
std::string fromUserDirs() {
  std::ifstream in(xdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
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

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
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
  std::string stem = folder + "/quorblex-" + stamp;
  for (int n = 2; exists(stem + ".png") || exists(stem + "-4x3.png"); ++n)
    stem = folder + "/quorblex-" + stamp + "-" + std::to_string(n);
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  renderDisplay(rgb, w, h);
  const std::vector<uint32_t> wide = scaleImage(rgb, w, h, FOUR_THREE_W, FOUR_THREE_H, Scaling::SHARP);
  if (!writePngRgb(stem + ".png", w, h, rgb.data()) ||
      !writePngRgb(stem + "-4x3.png", FOUR_THREE_W, FOUR_THREE_H, wide.data())) {
    shot.line = "quorblex: cannot write a screenshot into " + folder;
    return shot;
  }
  shot.asIs = stem + ".png";
  shot.fourThree = stem + "-4x3.png";
  shot.line = "quorblex: screenshot saved: " + shot.asIs + " and " + shot.fourThree;
  return shot;
}

}  // namespace host
