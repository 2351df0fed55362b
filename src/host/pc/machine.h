// Inside the host layer: the state both machines share and the interface
// each of them implements. Game code never includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/retrace_clock.h"

namespace host {

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

// One key in the BIOS buffer: ascii 0 means an extended key with its scan code.
struct BufferedKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

struct HostState {
  uint8_t mode = 0x03;
  uint8_t dac[256][3] = {};
  TextCell text[25][80];
  int cursorRow = 0, cursorColumn = 0;
  // The console's current text attribute (bright white on black: the exit
  // effect of the game fades DAC entry 63, which bright white text shows).
  uint8_t textAttribute = 0x0F;

  // The BIOS keyboard buffer: 15 keys deep; a key pressed into a full buffer
  // is dropped. pendingScan holds the scan code after a 0 was read.
  BufferedKey keys[15];
  int keyHead = 0, keyCount = 0;
  int pendingScan = -1;

  // Mouse: pointer at screen pixel (mouseX, mouseY), buttons bit 0 left, bit 1 right.
  bool mousePresent = true;
  int mouseX = 0, mouseY = 0, mouseButtons = 0;
  int rangeX1 = 0, rangeX2 = 639, rangeY1 = 0, rangeY2 = 199;  // driver units
};

HostState& state();

// Puts one key into the buffer (dropped when 15 are waiting).
void pushKey(uint8_t ascii, uint8_t scan);

// The image the display shows now, in true colour (0xRRGGBB per pixel):
// 320 x 200 in graphics mode, 720 x 400 in text mode.
void renderDisplay(std::vector<uint32_t>& rgb, int& width, int& height);
// The DAC's 256 entries in true colour (0xRRGGBB), as the display shows them.
void displayPalette(uint32_t palette[256]);

// The 25 lines of the text screen, trailing spaces cut.
std::vector<std::string> textScreenLines();

// Appends one line "T WHAT" to the event log (virtual machine only; the
// window machine ignores it). T is the machine's time.
void logEvent(const std::string& what);

class Machine {
 public:
  virtual ~Machine() = default;
  virtual Nanos now() = 0;
  // Waits until time t (sleeps, or moves the virtual clock), handling input
  // and showing the image meanwhile.
  virtual void waitUntil(Nanos t) = 0;
  // A key test found no key waiting.
  virtual void idle() = 0;
  // Called after every DAC write and video-mode change.
  virtual void displayChanged() {}
  virtual void log(const std::string& line) { (void)line; }
  // Last words before the process ends with this status.
  virtual void finish(int status) = 0;
};

// The machine the program runs on; until one is installed, a quiet one (a
// clock moving by the rule, no input, no output: what unit tests run on).
Machine& machine();
void installMachine(std::unique_ptr<Machine> m);

// What hostExit asks before the machine's last words: the status to end with
// (a replay compares the end with the recorded one).
using ExitFilter = int (*)(int status, Nanos clock);
void setExitFilter(ExitFilter filter);

// Makes a host folder and every folder above it that is missing; true when
// the folder is there afterwards.
bool makeHostFolders(const std::string& path);

// The host folder that stands for drive C now (it may not exist yet).
std::string driveCFolder();

// Drive C as the game uses it, for this run's recording or replay. looking
// is called before the game looks at a file of drive C (opens it to read,
// asks whether it is there, erases it), wrote after it has written,
// replaced or removed one; both with the file's host path on drive C.
struct DriveCWatch {
  void (*looking)(const std::string& hostPath) = nullptr;
  void (*wrote)(const std::string& hostPath) = nullptr;
};
void watchDriveC(const DriveCWatch& watch);

// The player's home folder: HOME, else the user's entry in the password file.
std::string homeFolder();
// An XDG base folder: the variable's value when it is an absolute path, else
// underHome in the home folder (".config", ".local/state", ...).
std::string xdgBaseFolder(const char* variable, const char* underHome);

// A checksum of what the display shows (the mode, the page or the text
// screen, the DAC), of every speaker tone change so far with its time, and
// of every call of the music kit so far (play, volumes, stop) with its time
// and result: a replay compares it with the recorded run's.
uint32_t displayAndSoundCheck();
// Adds a speaker change at game time t to the tones' running checksum.
void noteToneChange(Nanos t, uint16_t hz);
// Adds a music call at game time t, as the event log writes it, to the
// music's running checksum.
void noteMusicCall(Nanos t, std::string_view call);

// The seed a run starts the random numbers with: QUORBLEX_SEED when it is a
// decimal number 0..4294967295, else one taken from the clock.
uint32_t chooseSeed();
// Makes hostRandomize() seed with this value (a recorded or replayed run).
void fixSeed(uint32_t seed);

// Caps the total of hostGetMem requests (0: no cap). The virtual machine
// sets it from QUORBLEX_HEAP.
void limitHeap(std::size_t totalBytes);

// QUORBLEX_SEED's form: a decimal number 0..4294967295, nothing else.
bool parseSeed(const char* text, uint32_t& seed);

}  // namespace host
