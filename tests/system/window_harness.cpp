/*
 * Runs shell scripts that drive the game under a virtual X server and turns what they leave behind
 * into values a test can compare. underX writes the script, waits for it and fills an XRun from
 * the log. savedScreenshot takes that XRun and picks two picture paths out of the game's output.
 * readDump and readPng both deliver pixels as 0xRRGGBB, row by row from the top.
 */
#include "window_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <png.h>
#include <regex>
#include <unistd.h>

#include "temp_dir.h"

// The name goes into a shell line unquoted, so it has to be one plain word.
bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string missingXTools() {
  std::string missing;
  for (const char* tool : {"xvfb-run", "perl", "xdotool", "xwd", "xwininfo", "openbox", "xmessage"})
    if (!haveCommand(tool)) missing += (missing.empty() ? "" : ", ") + std::string(tool);
  return missing;
}

std::map<std::string, std::string> readStatLines(const fs::path& path) {
  std::map<std::string, std::string> stats;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first space splits, so "keys 32 0:77" gives the name "keys" and the value "32
    // 0:77". A line without a space becomes a name with an empty value, and a repeated name keeps
    // its last value.
    const std::size_t space = line.find(' ');
    stats[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return stats;
}

// The keys line is left out because it is a list, not a number. atof turns a value that does not
// start with a number into 0.
std::map<std::string, double> readStats(const fs::path& path) {
  std::map<std::string, double> stats;
  for (const auto& [name, value] : readStatLines(path))
    if (name != "keys") stats[name] = std::atof(value.c_str());
  return stats;
}

void savedScreenshot(const XRun& run, fs::path& asIs, fs::path& fourThree) {
  // 143 is 128 + 15, the exit status of a game that handled SIGTERM itself. A game killed by the
  // signal is reported as status 0, signal 15, and fails here.
  ASSERT_EQ(run.status, 143) << run.log << readFile(run.dir / "err.txt");
  const std::string out = readFile(run.dir / "out.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("screenshot saved: (\\S+\\.png) and (\\S+-4x3\\.png)"))) << out;
  asIs = m[1].str();
  fourThree = m[2].str();
}

XRun underX(const std::string& body, const std::string& screen, const fs::path& dir) {
  XRun run;
  // Counts only the runs without a folder of their own, so two of them in one process get
  // different names.
  static int runs = 0;
  run.dir = !dir.empty() ? dir : freshScratchFolder("window-" + std::to_string(++runs));
  fs::create_directories(run.dir / "drive_c" / "zentrova" / "quorblex");
  std::ofstream(run.dir / "drive_c" / "zentrova" / "quorblex" / "quorblex.cfg", std::ios::binary)
      << "sound=\r\noff\r\n";
  const fs::path script = run.dir / "run.sh";
  // The game is a child of perl, not of the shell, so the shell cannot wait for it directly:
  // finish_game watches its process id with tail, then waits for perl, which has by then printed
  // the status line into out.txt. The pid file is written under another name and renamed, so the
  // waiting loop cannot read it half written. start_game deletes the old one first, or a second
  // game would be given the first one's id. body comes last because it calls the functions defined
  // above it.
  std::ofstream(script)
      << "set -u\n"
      << "export DIR='" << run.dir.string() << "'\n"
      << "GAME_ENV=${GAME_ENV:-}\n"
      << "cd '" << QUORBLEX_DATA_DIR << "'\n"
      << "start_wm() {\n"
      << "  openbox > \"$DIR/wm.txt\" 2>&1 &\n"
      << "  sleep 0.5\n"
      << "}\n"
      << "start_game() {\n"
      << "  rm -f \"$DIR/pid\"\n"
      << "  perl -e '$p = fork; if ($p == 0) { exec @ARGV; exit 127 }\n"
      << "    open F, \">$ENV{DIR}/pid.tmp\"; print F $p; close F;\n"
      << "    rename \"$ENV{DIR}/pid.tmp\", \"$ENV{DIR}/pid\";\n"
      << "    waitpid($p, 0); printf \"status=%d signal=%d\\n\", $? >> 8, $? & 127'"
      << " -- env -u QUORBLEX_MACHINE QUORBLEX_DRIVE_C=\"$DIR/drive_c\""
      << " XDG_CONFIG_HOME=\"$DIR/config\" XDG_STATE_HOME=\"$DIR/state\""
      << " XDG_PICTURES_DIR=\"$DIR/pictures\" HOME=\"$DIR\""
      << " SDL_AUDIODRIVER=dummy $GAME_ENV '" << QUORBLEX_BINARY << "' \"$@\""
      << " > \"$DIR/out.txt\" 2> \"$DIR/err.txt\" &\n"
      << "  wrapper=$!\n"
      << "  for i in $(seq 200); do [ -e \"$DIR/pid\" ] && break; sleep 0.05; done\n"
      << "  game=$(cat \"$DIR/pid\" 2>/dev/null || echo $wrapper)\n"
      << "}\n"
      // A search can meet a window that goes away at once (SDL's first
      // one), so it tries again until the window it found is still there.
      << "find_window() {\n"
      << "  for i in 1 2 3 4 5 6; do\n"
      << "    window=$(timeout 30 xdotool search --sync --name '^Quorblexia$' 2>/dev/null | head -n 1)\n"
      << "    w=$window\n"
      << "    sleep 0.3\n"
      << "    [ -n \"$window\" ] && xdotool getwindowgeometry \"$window\" >/dev/null 2>&1 && return\n"
      << "  done\n"
      << "}\n"
      << "start_focused() {\n"
      << "  start_game \"$@\"\n"
      << "  find_window\n"
      << "  xdotool windowactivate --sync $w\n"
      << "}\n"
      << "open_game() {\n"
      << "  start_game\n"
      << "  find_window\n"
      << "  sleep 1\n"
      << "  xdotool getwindowgeometry $w | grep -E 'Position|Geometry' | sed \"s/^/$1: /\"\n"
      << "}\n"
      << "stop_game() { kill -TERM $game; finish_game 10; }\n"
      // Quits from play by Escape and y. A score that makes the table asks
      // for a name first, then shows the table and asks "again?": those are
      // answered (Return, x, n), and it tries again while the game runs.
      << "quit_game() {\n"
      << "  for i in 1 2 3 4 5; do\n"
      << "    kill -0 $game 2>/dev/null || return 0\n"
      << "    xdotool key Escape; sleep 0.3; xdotool key y; sleep 2.5\n"
      << "    kill -0 $game 2>/dev/null || return 0\n"
      << "    xdotool key Return; sleep 1.5; xdotool key x; sleep 1; xdotool key n; sleep 1\n"
      << "  done\n"
      << "}\n"
      << "finish_game() {\n"
      << "  timeout \"$1\" tail --pid=$game -f /dev/null || kill -KILL $game\n"
      << "  wait $wrapper\n"
      << "  rm -f \"$DIR/pid\"\n"
      << "  grep -a -o 'status=[0-9]* signal=[0-9]*' \"$DIR/out.txt\"\n"
      << "}\n"
      << body;
  const fs::path log = run.dir / "log.txt";
  // xvfb-run -a takes the first free display from its start number on; test
  // processes that start at once from the same number can take the same
  // one, so each starts its search somewhere else.
  const int start = 100 + static_cast<int>((getpid() * 7919u + std::rand()) % 5000);
  const std::string command = "timeout 300 xvfb-run -a -n " + std::to_string(start) + " -s '-screen 0 " + screen +
                              "' bash '" + script.string() + "' > '" + log.string() + "' 2>&1";
  // The result is not used: the game's status comes from the log, and stays -1 when no status line
  // got there.
  std::system(command.c_str());
  run.log = readFile(log);
  // The last "status=N signal=M" line: a script may start several games.
  if (const std::size_t at = run.log.rfind("status="); at != std::string::npos) {
    int status = -1, signal = -1;
    if (std::sscanf(run.log.c_str() + at, "status=%d signal=%d", &status, &signal) == 2) {
      run.status = status;
      run.signal = signal;
    }
  }
  return run;
}

// A big-endian header, a colour map, then the pixels.
bool readDump(const fs::path& path, Dump& dump) {
  const std::string d = readFile(path);
  // Does no bounds check itself, so it may be called only after the size test below; the highest
  // header field read ends at byte 79.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at]) << 24 | static_cast<uint8_t>(d[at + 1]) << 16 |
                                 static_cast<uint8_t>(d[at + 2]) << 8 | static_cast<uint8_t>(d[at + 3]));
  };
  if (d.size() < 100) return false;
  const uint32_t headerSize = u32(0), width = u32(16), height = u32(20), byteOrder = u32(28);
  const uint32_t bitsPerPixel = u32(44), bytesPerLine = u32(48), ncolors = u32(76);
  const uint32_t masks[3] = {u32(56), u32(60), u32(64)};
  // A 24-bit visual may be dumped with 32 bits a pixel all the same.
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || bytesPerLine < width * 4 || width == 0 || height == 0 ||
      width > 10000 || height > 10000)
    return false;
  // The pixels follow the header, whose size varies with the window name stored in it, and 12
  // bytes for each colour map entry: a header of 107 bytes and 256 colours put them at 107 + 3072
  // = 3179.
  const size_t pixels = headerSize + size_t{ncolors} * 12;
  // With the line length checked above, this keeps every index in the loops inside the file. dump
  // is changed only from here on, so a false return leaves it as it was.
  if (d.size() < pixels + size_t{bytesPerLine} * height) return false;
  dump.width = static_cast<int>(width);
  dump.height = static_cast<int>(height);
  dump.rgb.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = pixels + size_t{y} * bytesPerLine + x * 4;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(d[at + i]);
        // Byte order 0 means the lowest byte comes first: 56 34 12 00 (hex) gives 0x00123456, as
        // 00 12 34 56 does in the other order.
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
      }
      uint32_t out = 0;
      for (uint32_t mask : masks) {
        // __builtin_ctz is undefined for 0, so an empty mask gets shift 0 and its channel comes
        // out as 0.
        const int shift = mask ? __builtin_ctz(mask) : 0;
        // The masks run red, green, blue, so each round moves the earlier channels up: 0x12, then
        // 0x1234, then 0x123456.
        out = out << 8 | ((v & mask) >> shift & 0xFF);
      }
      dump.rgb[size_t{y} * width + x] = out;
    }
  return true;
}

bool readPng(const fs::path& path, int& width, int& height, std::vector<uint32_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be set between the two read calls: libpng converts to it, and PNG_IMAGE_SIZE
  // below depends on it, here three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  // The outputs are written only after the whole picture has been read, so a failure leaves the
  // caller's values alone.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgb.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  return true;
}
