/*
 * Turns configuration text into checked values and back, and puts the result on disk. Values from
 * the file and from the command line both go through set(), which checks the text and stores it in
 * settings_; valueText() does the reverse when text() builds the file. load() has to come before
 * applyOptions(), because it resets settings_ to the defaults. The keys that options set are noted
 * in overridden_, which remember() and text() consult so that one run's options stay out of the
 * file. save() writes only after load() has marked the file readable.
 */
#include "host/port/port_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/decimal_number.h"
#include "host/files/printable.h"
#include "host/files/safe_files.h"
#include "host/pc/machine.h"
#include "host/port/host_options.h"

namespace host {

namespace {

// A configuration file larger than this is not one the port wrote.
constexpr std::size_t MAX_FILE = 64 * 1024;
// The largest window_size scale that set() takes; 16 stands for 5120 x 3840.
constexpr int MAX_SCALE = 16;
// set() refuses a smaller size and remember() raises one to these limits, so both must use the
// same numbers or a remembered size could fail the next load.
constexpr int MIN_WIDTH = 320, MIN_HEIGHT = 200;
// Bounds a window's width and height, and its position too, from -16384 to 16384 on each axis.
constexpr int MAX_SIDE = 16384;
// The highest display index, counted from 0; set() refuses more and remember() cuts down to it.
constexpr int MAX_DISPLAY = 63;

// A row here makes text() write the key and knownKey() accept it. The same key also needs a branch
// in set() and a line in valueText(). text() puts "# " before the comment's first line only, so
// each further line in it must bring its own.
struct KeyInfo {
  const char* key;
  const char* comment;  // written above the key in a new file
};

// Every key the port reads, in the order a new file lists them.
constexpr KeyInfo KEYS[] = {
    {"full_screen", "Full screen (yes) or a window (no); Alt+Enter switches, and the port remembers it."},
    {"window_size",
     "The window's size: auto (the largest 4:3 size that fits the desktop), a scale N of 320 x 240,\n"
     "# or WIDTHxHEIGHT in pixels (what the window last was; the port remembers it)."},
    {"scaling",
     "sharp: whole-number scaling, then smooth to the window; integer: whole numbers only, with\n"
     "# borders; nearest: every pixel to its nearest, to fill the window."},
    {"aspect", "4:3 shows the picture as a VGA monitor did; square gives every pixel a square."},
    {"display", "The display the window opens on, 0 the first (the port remembers it)."},
    {"window_position", "Where the window opens: auto (in the middle), or X,Y (where it was; the port remembers it)."},
    {"vsync", "Wait for the monitor's refresh when presenting (yes or no); the game keeps its own time."},
    {"pause_when_left", "Stop the game while its window is left or minimised (yes or no)."},
    {"latency",
     "low: each picture is shown as soon as the game has made it, up to a retrace ahead of its sound;\n"
     "# original: a retrace later, as the game always showed it."},
    {"music_volume", "Music volume, 0 to 100."},
    {"effects_volume", "Sound effects volume, 0 to 100."},
    {"screenshot_dir",
     "The folder Print Screen and F12 save screenshots into (~/ for the home folder); empty for the\n"
     "# pictures folder ($XDG_PICTURES_DIR)."},
};

// What a new file says about the sections it leaves to the player.
constexpr const char* REMAPPING_COMMENT =
    "\n"
    "# Keys and pads can be remapped in two sections at the end of this file (see quorblex --help):\n"
    "# [keys] gives a game key from the keyboard's keys, by SDL's names of their places, and [pad]\n"
    "# from a pad's buttons (a b x y back guide start leftshoulder rightshoulder leftstick rightstick\n"
    "# dpup dpdown dpleft dpright lefttrigger righttrigger ...); what is not named stays as it was.\n"
    "#\n"
    "# [keys]\n"
    "# up = W\n"
    "# left = A\n"
    "# down = S\n"
    "# right = D\n"
    "# eyes = Space, Left Ctrl\n"
    "#\n"
    "# [pad]\n"
    "# eyes = a\n"
    "# dash = x, righttrigger\n"
    "# shift = leftshoulder\n"
    "# stick = left\n";

// Carriage returns count as blanks, so a file with CRLF line ends reads like any other. Text of
// nothing but blanks gives an empty string.
std::string trim(std::string_view s) {
  // What is kept is the half-open range from a to b; the second loop stops at a, so b - a never
  // goes below zero.
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// A line's key and value: what stands before its first '=' and after it,
// trimmed (the value "" where there is no '=').
struct KeyValue {
  // Both are copies, so they stay valid after the line they were cut from is gone.
  std::string key, value;
};
// Splits at the first '=' only, so a value may hold more of them: "screenshot_dir = a=b" gives the
// value "a=b".
KeyValue keyValue(std::string_view body) {
  const std::size_t equals = body.find('=');
  // With no '=' the count is npos, which takes the whole body as the key.
  return {trim(body.substr(0, equals)), equals == std::string_view::npos ? "" : trim(body.substr(equals + 1))};
}

// Tells text() which lines it may rewrite; a key that is not in KEYS is copied through as it
// stood.
bool knownKey(const std::string& key) {
  for (const KeyInfo& k : KEYS)
    if (key == k.key) return true;
  return false;
}

// The limits are inclusive: 0 and 100 are both volumes.
bool readNumber(const std::string& text, int low, int high, int& out) { return parseDecimal(text, out, low, high); }

// The match is exact and case matters, so "Yes" is refused. The comma expressions store the value
// and then return true; on a refusal out keeps what it had.
bool readYesNo(const std::string& text, bool& out) {
  if (text == "yes" || text == "on" || text == "true" || text == "1") return out = true, true;
  if (text == "no" || text == "off" || text == "false" || text == "0") return out = false, true;
  return false;
}

// One of choices, as it stands; takes says which they are.
bool readChoice(const std::string& text, std::initializer_list<const char*> choices, std::string& out,
                std::string& takes) {
  // Builds the list for the error report, appending to takes, which the caller passes in empty.
  // For sharp, integer and nearest the separators are "", ", " and " or ", giving "sharp, integer
  // or nearest".
  for (auto choice = choices.begin(); choice != choices.end(); ++choice)
    takes += (choice == choices.begin() ? "" : choice + 1 == choices.end() ? " or " : ", ") + std::string(*choice);
  const bool ok = std::find(choices.begin(), choices.end(), text) != choices.end();
  // A refused word leaves the earlier setting in place.
  if (ok) out = text;
  return ok;
}

// "A<separator>B", A and B each a number in its range.
bool readPair(const std::string& text, char separator, int lowA, int lowB, int high, int& a, int& b) {
  // The first separator divides the text: "960x720" gives 960 and 720. One upper limit serves both
  // halves, while the lower ones differ because the smallest window is 320 x 200.
  const std::size_t at = text.find(separator);
  // The first number may already be stored when the second is refused, so callers pass locals and
  // copy them only on success.
  return at != std::string::npos && readNumber(text.substr(0, at), lowA, high, a) &&
         readNumber(text.substr(at + 1), lowB, high, b);
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

// Pixels come before the scale and the scale before auto. set() and remember() clear the form they
// replace, so 960 x 720 gives "960x720", scale 3 gives "3", and all zeros give "auto".
std::string sizeText(const PortSettings& s) {
  if (s.width > 0) return std::to_string(s.width) + "x" + std::to_string(s.height);
  if (s.scale > 0) return std::to_string(s.scale);
  return "auto";
}

// Gives text that set() takes back for the same key. The last return is for effects_volume and
// catches whatever is not named above it, so a new key needs its own line or it would be written
// with the effects volume.
std::string valueText(const PortSettings& s, const std::string& key) {
  if (key == "full_screen") return yesNo(s.fullScreen);
  if (key == "window_size") return sizeText(s);
  if (key == "scaling") return s.scaling;
  if (key == "aspect") return s.aspect;
  if (key == "display") return std::to_string(s.display);
  if (key == "window_position")
    return s.placed ? std::to_string(s.windowX) + "," + std::to_string(s.windowY) : std::string("auto");
  if (key == "vsync") return yesNo(s.vsync);
  if (key == "pause_when_left") return yesNo(s.pauseWhenLeft);
  if (key == "latency") return s.latency;
  if (key == "music_volume") return std::to_string(s.musicVolume);
  if (key == "screenshot_dir") return s.screenshotDir;
  return std::to_string(s.effectsVolume);
}

// The options of one run, as the keys they set.
struct OptionKey {
  // Without the leading "--", as hostOption() looks it up.
  const char* option;
  // Must be a key set() knows: set() returns no error for a foreign key, so a misspelt one here
  // would do nothing and report nothing.
  const char* key;
  const char* value;  // the value a flag sets; null: the option's own value
};
// applyOptions() goes through the rows in this order, whatever the order on the command line.
// Where two rows set the same key the later row wins: --full-screen with --window ends as a
// window.
constexpr OptionKey OPTION_KEYS[] = {
    {"full-screen", "full_screen", "yes"},
    {"window", "full_screen", "no"},
    {"window-size", "window_size", nullptr},
    {"scaling", "scaling", nullptr},
    {"aspect", "aspect", nullptr},
    {"display", "display", nullptr},
    {"vsync", "vsync", "yes"},
    {"no-vsync", "vsync", "no"},
    {"pause", "pause_when_left", "yes"},
    {"no-pause", "pause_when_left", "no"},
    {"latency", "latency", nullptr},
    {"music-volume", "music_volume", nullptr},
    {"effects-volume", "effects_volume", nullptr},
    {"screenshot-dir", "screenshot_dir", nullptr},
};

}  // namespace

// Each branch checks the text, stores it and fills takes with what the key accepts, for the report
// at the end. load(), applyOptions() and text() all use it, so the file and the options follow the
// same rules.
std::string PortConfig::set(const std::string& key, const std::string& value, bool fromOption) {
  PortSettings& s = settings_;
  bool ok = true;
  std::string takes;
  if (key == "full_screen") {
    ok = readYesNo(value, s.fullScreen), takes = "yes or no";
  } else if (key == "window_size") {
    takes = "auto, a scale 1.." + std::to_string(MAX_SCALE) + " or WIDTHxHEIGHT";
    int scale = 0, w = 0, h = 0;
    // Zeros in all three fields are what sizeText() reads as auto, so a scale or size set earlier
    // must be cleared.
    if (value == "auto") {
      s.scale = s.width = s.height = 0;
    } else if (value.find('x') == std::string::npos && readNumber(value, 1, MAX_SCALE, scale)) {
      // Only one of scale and pixel size may be set, since sizeText() would let the pixels hide
      // the scale.
      s.scale = scale, s.width = s.height = 0;
    } else if (readPair(value, 'x', MIN_WIDTH, MIN_HEIGHT, MAX_SIDE, w, h)) {
      s.scale = 0, s.width = w, s.height = h;
    } else {
      // Reached by "0" and "17", outside the scales and without an 'x', and by "300x200", which is
      // narrower than 320.
      ok = false;
    }
  } else if (key == "scaling") {
    ok = readChoice(value, {"sharp", "integer", "nearest"}, s.scaling, takes);
  } else if (key == "aspect") {
    ok = readChoice(value, {"4:3", "square"}, s.aspect, takes);
  } else if (key == "window_position") {
    int x = 0, y = 0;
    takes = "auto or X,Y";
    if (value == "auto") {
      // The old coordinates may stay, as valueText() does not look at them unless placed is true.
      s.placed = false;
    } else if (readPair(value, ',', -MAX_SIDE, -MAX_SIDE, MAX_SIDE, x, y)) {
      // Negative coordinates are taken, as a window can stand left of or above the desktop's
      // origin: "-1280,0" is a valid position.
      s.placed = true, s.windowX = x, s.windowY = y;
    } else {
      ok = false;
    }
  } else if (key == "display") {
    ok = readNumber(value, 0, MAX_DISPLAY, s.display), takes = "a number 0.." + std::to_string(MAX_DISPLAY);
  } else if (key == "vsync") {
    ok = readYesNo(value, s.vsync), takes = "yes or no";
  } else if (key == "pause_when_left") {
    ok = readYesNo(value, s.pauseWhenLeft), takes = "yes or no";
  } else if (key == "latency") {
    ok = readChoice(value, {"low", "original"}, s.latency, takes);
  } else if (key == "music_volume") {
    ok = readNumber(value, 0, 100, s.musicVolume), takes = "0..100";
  } else if (key == "effects_volume") {
    ok = readNumber(value, 0, 100, s.effectsVolume), takes = "0..100";
  } else if (key == "screenshot_dir") {
    // Any text is taken, even an empty one, and kept as written; "~/" is not expanded here, so the
    // file keeps the player's own spelling.
    s.screenshotDir = value;
  } else {
    return "";  // a key of someone else's: kept, not read
  }
  // For example: music_volume takes 0..100, not "150". The callers put the file and line, or the
  // option's name, in front.
  if (!ok) return key + " takes " + takes + ", not \"" + printable(value) + "\"";
  // Noted only once the value was taken. A key noted twice does no harm, since overridden() only
  // asks whether it is there.
  if (fromOption) overridden_.push_back(key);
  return "";
}

// Starts from a clean state, reads the whole file, then takes it line by line, keeping each raw
// line for text() to write back. The first bad line ends the load through broken().
std::string PortConfig::load(const std::string& path) {
  path_ = path;
  settings_ = PortSettings();
  lines_.clear();
  bindings_.clear();
  original_.clear();
  readable_ = false;
  // Without a path readable_ stays false, so the run uses the defaults and save() has nothing to
  // write.
  if (path.empty()) return "";
  auto broken = [&](const std::string& why) {
    settings_ = PortSettings();
    lines_.clear();
    bindings_.clear();
    readable_ = false;
    return "quorblex: " + why + "; the port's settings are the defaults this time";
  };
  // The size is checked before anything is read, and a named pipe never
  // holds the start up.
  std::vector<char> bytes;
  if (const int err = readRegularFile(path, bytes, MAX_FILE)) {
    if (err == ENOENT) {
      readable_ = true;  // none yet: written at the end of the run
      return "";
    }
    if (err == EISDIR || err == EINVAL) return broken(printable(path) + " is not a file");
    if (err == EFBIG) return broken(printable(path) + " is too large to be the port's settings");
    return broken("cannot read " + printable(path) + ": " + std::strerror(err));
  }
  // Kept byte for byte: save() compares the new text with it, and text() reads the file's own
  // values from it again.
  original_.assign(bytes.begin(), bytes.end());
  std::istringstream text(original_);
  std::string raw;
  // The section the line is in (from the first header on, every line is
  // in one, even one of an empty name).
  std::string section;
  bool inSection = false;
  for (int number = 1; std::getline(text, raw); ++number) {
    Line line{raw, ""};
    const std::string body = trim(raw);
    if (!body.empty() && body[0] == '[' && body.back() == ']') {
      // A lone "[" does not get here, because it does not end in "]", so the body has at least two
      // characters and the length cannot wrap. "[ keys ]" gives "keys".
      section = trim(std::string_view(body).substr(1, body.size() - 2));
      inSection = true;
      line.sectionStart = true;
    } else if (inSection) {
      // A section's line is the window's to read; one of a section the
      // port does not know is kept, not read.
      if ((section == "keys" || section == "pad") && !body.empty() && body[0] != '#' && body[0] != ';') {
        // A line without '=' passes here with an empty value, where the same line before the first
        // section would fail the load.
        KeyValue kv = keyValue(body);
        bindings_.push_back({section, number, std::move(kv.key), std::move(kv.value)});
      }
    } else if (!body.empty() && body[0] != '#' && body[0] != ';') {
      const std::size_t equals = body.find('=');
      if (equals == std::string::npos || body.find('\0') != std::string::npos)
        return broken(printable(path) + ":" + std::to_string(number) + ": not \"key = value\"");
      const KeyValue kv = keyValue(body);
      line.key = kv.key;
      if (line.key.empty()) return broken(printable(path) + ":" + std::to_string(number) + ": a value without a key");
      // The false keeps the key out of overridden_: a value from the file may be changed by
      // remember() and written back.
      const std::string why = set(line.key, kv.value, false);
      if (!why.empty()) return broken(printable(path) + ":" + std::to_string(number) + ": " + printable(why));
    }
    lines_.push_back(std::move(line));
  }
  // Set only after every line was taken. An empty file gets here too, with no lines, and text()
  // then fills it as it would a new one.
  readable_ = true;
  return "";
}

// Runs after load() so that options win over the file. It stops at the first refused value;
// options from earlier rows stay applied.
std::string PortConfig::applyOptions() {
  for (const OptionKey& o : OPTION_KEYS) {
    std::optional<std::string> given = hostOption(o.option);
    if (!given) continue;
    // A flag's fixed value comes from the table; otherwise the text given on the command line is
    // used.
    std::string why = set(o.key, o.value ? o.value : *given, true);
    if (!why.empty()) return "quorblex: --" + std::string(o.option) + ": " + why;
  }
  return "";
}

bool PortConfig::overridden(const std::string& key) const {
  for (const std::string& k : overridden_)
    if (k == key) return true;
  return false;
}

// Takes the window's last state into the settings, apart from keys an option set for this run. A
// width or height of 0 or less leaves the size as it was, and a negative display leaves the
// display.
void PortConfig::remember(bool fullScreen, int width, int height, int display) {
  if (!overridden("full_screen")) settings_.fullScreen = fullScreen;
  if (!overridden("window_size") && width > 0 && height > 0) {
    // Only a size the file takes back is written.
    settings_.scale = 0;
    // A window of 300 x 150 is remembered as 320 x 200. The scale was cleared just before, so a
    // remembered size replaces a scale or auto.
    settings_.width = std::clamp(width, MIN_WIDTH, MAX_SIDE);
    settings_.height = std::clamp(height, MIN_HEIGHT, MAX_SIDE);
  }
  if (!overridden("display") && display >= 0) settings_.display = std::min(display, MAX_DISPLAY);
}

// Needs no overridden() check, since no row of OPTION_KEYS sets window_position.
void PortConfig::rememberPosition(int x, int y) {
  // Kept to what the file takes back.
  settings_.placed = true;
  settings_.windowX = std::clamp(x, -MAX_SIDE, MAX_SIDE);
  settings_.windowY = std::clamp(y, -MAX_SIDE, MAX_SIDE);
}

// Rebuilds the file in three parts: the lines before the first section with current values, the
// port's keys that were missing, and the sections unchanged. Each line is ended with a newline,
// even a last one that had none.
std::string PortConfig::text() const {
  // A key given as an option this run keeps the value the file had.
  PortConfig file;
  // Without options every value comes from settings_, so the second reading is not needed. With
  // them, the original text goes through set() again into a separate PortConfig; a key the file
  // lacks has its default there.
  if (!overridden_.empty()) {
    std::istringstream in(original_);
    std::string raw;
    while (std::getline(in, raw)) {
      const std::string body = trim(raw);
      const std::size_t equals = body.find('=');
      if (body.empty() || body[0] == '#' || body[0] == ';' || equals == std::string::npos) continue;
      const KeyValue kv = keyValue(body);
      file.set(kv.key, kv.value, false);
    }
  }
  // With "vsync = no" in the file and --vsync given, settings_ says yes, but "no" is written.
  auto valueOf = [&](const std::string& key) { return valueText(overridden(key) ? file.settings_ : settings_, key); };
  std::string out;
  std::vector<std::string> written;
  if (lines_.empty())
    out +=
        "# The settings of the port around the game (the game keeps its own in drive C).\n"
        "# One \"key = value\" a line; lines starting with # are comments.\n";
  // The keys the file lacks go before its first section, where they are
  // still the port's.
  std::size_t firstSection = lines_.size();
  // The loop ends at the first header found; with none, firstSection stays at the end and every
  // line belongs to the first part.
  for (std::size_t i = 0; i < lines_.size() && firstSection == lines_.size(); ++i)
    if (lines_[i].sectionStart) firstSection = i;
  for (std::size_t i = 0; i < firstSection; ++i) {
    const Line& line = lines_[i];
    // Comments, blank lines and foreign keys go out as they stood. A known key is written in the
    // port's own form, so "vsync=on" becomes "vsync = yes", and a key listed twice gets the same
    // final value on both lines.
    if (line.key.empty() || !knownKey(line.key)) {
      out += line.raw + "\n";
      continue;
    }
    out += line.key + " = " + valueOf(line.key) + "\n";
    written.push_back(line.key);
  }
  bool added = false;
  // For a new file nothing is in written yet, so this writes every key with its comment; for an
  // older file it adds only the keys it lacks.
  for (const KeyInfo& k : KEYS) {
    bool there = false;
    for (const std::string& w : written) there = there || w == k.key;
    if (there) continue;
    out += std::string("\n# ") + k.comment + "\n" + k.key + " = " + valueOf(k.key) + "\n";
    added = true;
  }
  if (lines_.empty()) out += REMAPPING_COMMENT;
  // Sets the added keys apart from the section header that follows them.
  if (added && firstSection < lines_.size()) out += "\n";
  for (std::size_t i = firstSection; i < lines_.size(); ++i) out += lines_[i].raw + "\n";
  return out;
}

// True also means there was nothing to do: no path, a file that did not load, or text that has not
// changed.
bool PortConfig::save() const {
  if (!readable_ || path_.empty()) return true;
  const std::string t = text();
  if (t == original_) return true;
  return writeFileWhole(path_, t);
}

std::string absoluteFolder(const std::string& text) {
  if (text.empty() || text[0] == '/') return text;
  // Only the player's own "~" is expanded: "~/shots" becomes the home folder and "/shots".
  // "~name/shots" does not match and is taken as relative to the current folder.
  if (text == "~" || text.rfind("~/", 0) == 0) return homeFolder() + text.substr(1);
  char here[4096];
  if (!::getcwd(here, sizeof here)) return "";
  return std::string(here) + "/" + text;
}

std::string PortConfig::defaultPath() {
  return xdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/quorblex/quorblex.conf";
}

// The old file stays complete until the rename, so a failure before that leaves it as it was. A
// false from the last folder sync comes when the new file is already in place.
bool writeFileWhole(const std::string& path, const std::string& text) {
  // A link at path (a dotfile manager's) is written through: its target is
  // replaced, and the link stays.
  std::string target;
  if (!followOwnLinks(path, target)) return false;
  const std::size_t slash = target.rfind('/');
  // A bare name means the current folder, and "/a.conf" has its slash at 0, so the length is
  // raised to 1 to give "/" and not an empty folder.
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, std::max<std::size_t>(slash, 1));
  if (!makeHostFolders(folder)) return false;
  // One writer at a time, as the game's own saves: the same folder lock and
  // the same temporary files (a unique name, created exclusively and never
  // through a link; only stale leftovers are removed).
  struct Locked {
    const std::string& folder;
    bool held = lockFolder(folder);
    // Releases the lock on every way out below, including the early returns.
    ~Locked() { unlockFolder(folder); }
  } locked{folder};
  if (!locked.held) return false;
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp;
  int fd = -1;
  // The temporary file shares the target's folder, and so its file system, which lets the rename
  // replace the target in one step.
  if (createTemporaryFile(folder, name + ".new~", O_WRONLY, fd, temp) != 0) return false;
  bool ok = writeWhole(fd, text.data(), text.size()) == 0;
  // The data must reach the disk before the rename, or a crash could leave the new name on a file
  // with missing contents.
  ok = ok && ::fsync(fd) == 0;
  // close() stands first so that it runs even after a failed write, and its own error still counts
  // as a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  return syncFolder(folder) == 0;
}

}  // namespace host
