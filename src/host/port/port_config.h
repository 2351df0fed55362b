// Inside the host layer: the port's own settings (the game keeps its own in
// drive C), read from $XDG_CONFIG_HOME/quorblex/quorblex.conf (else
// ~/.config/quorblex/quorblex.conf) and from the "--" options of one run.
//
// The file is commented text, one "key = value" a line. Rewriting it keeps
// every line it had (comments, unknown keys) and changes only the values of
// the keys the port remembers; it is written whole or not at all. A file
// that cannot be read, or holds a line or value the port does not take, is
// reported in one line: the defaults are used and the file is left as it is.
// The [keys] and [pad] sections remap the keyboard and the pads (see
// game_keys.h); their lines are kept as they are and read by the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/port/game_keys.h"

namespace host {

struct PortSettings {
  bool fullScreen = false;
  // The window's size: 0 x 0 for the largest 4:3 size that fits the desktop,
  // else a whole-number scale of 320 x 240 (scale) or a size in pixels.
  int scale = 0;
  int width = 0, height = 0;
  std::string scaling = "sharp";  // sharp, integer or nearest
  std::string aspect = "4:3";     // 4:3 or square
  int display = 0;
  bool vsync = false;
  bool pauseWhenLeft = true;
  std::string latency = "low";  // low: each picture shown once made; original: a retrace later
  int musicVolume = 100;        // percent
  int effectsVolume = 100;
  // Where screenshots go, as written (see absoluteFolder); empty for the
  // pictures folder.
  std::string screenshotDir;
  // Where the window was last (its top left corner on the desktop), when
  // it was a window; put back when it still fits on the display.
  bool placed = false;
  int windowX = 0, windowY = 0;
};

class PortConfig {
 public:
  // Reads the file at path (a missing file is no fault). Empty when it read;
  // else the one-line report, and the settings are the defaults.
  std::string load(const std::string& path);
  // Applies this run's "--" options; the one-line reason when one has a
  // value the port does not take. Options are not written back.
  std::string applyOptions();
  // Sets one key from its text; the reason when the value is not taken.
  std::string set(const std::string& key, const std::string& value, bool fromOption);

  const PortSettings& settings() const { return settings_; }
  // The lines of the [keys] and [pad] sections, in the file's order.
  const std::vector<KeyBinding>& bindings() const { return bindings_; }
  const std::string& path() const { return path_; }
  // What the port remembers between runs: full screen, window size, display.
  void remember(bool fullScreen, int width, int height, int display);
  void rememberPosition(int x, int y);
  // Writes the file when it read well (or was missing) and its text would
  // change; false when the write failed.
  bool save() const;
  // The text save() writes.
  std::string text() const;

  // $XDG_CONFIG_HOME/quorblex/quorblex.conf, else ~/.config/quorblex/...;
  // empty when neither is known.
  static std::string defaultPath();

 private:
  struct Line {
    std::string raw;  // as it stood, or as rewritten
    std::string key;  // empty for comments, blank lines and sections' lines
    bool sectionStart = false;
  };
  void put(const std::string& key, const std::string& value);
  bool overridden(const std::string& key) const;

  std::string path_;
  bool readable_ = false;  // read well, or missing: may be written
  std::string original_;
  std::vector<Line> lines_;
  std::vector<std::string> overridden_;
  PortSettings settings_;
  std::vector<KeyBinding> bindings_;
};

// A folder as a player writes it: ~/ for the home folder, a relative one
// from the current folder; empty stays empty (and so does a relative one
// when the current folder is not known).
std::string absoluteFolder(const std::string& text);

// Writes text to path whole or not at all: a temporary file in the same
// folder, created exclusively and never through a link, flushed to the disk,
// then renamed over the old one. The folder is made when missing.
bool writeFileWhole(const std::string& path, const std::string& text);

}  // namespace host
