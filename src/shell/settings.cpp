// The settings file: one choice kept between runs, whether background music
// is wanted. Asked on the text screen at the first start and written down.
#include "shell/settings.h"

#include <string>

#include "base/keyboard.h"
#include "host/pc/host.h"
#include "host/pc/runtime_files.h"
#include "shell/music.h"

RunSettings runSettings = {0};

namespace {

constexpr const char* SETTINGS_FOLDER_1 = "c:\\zentrova";
constexpr const char* SETTINGS_FOLDER_2 = "c:\\zentrova\\quorblex";
constexpr const char* SETTINGS_FILE = "c:\\zentrova\\quorblex\\quorblex.cfg";

// What the music kit said when the tune was started. Kept, never looked at:
// without music the game simply runs silently.
int16_t musicResult = 0;

// Reads the two lines of an open settings file. The first line is only a
// label; the second decides, and only an exact "on" switches the music on
// (case matters, no spaces). A missing line reads as empty, and a line longer
// than 255 characters is cut by the text file to its first 255.
void readSettings(TextFile& file) {
  std::string line;
  ioCheck(file.readLine(line), "loadSettings reading quorblex.cfg");
  ioCheck(file.readLine(line), "loadSettings reading quorblex.cfg");
  runSettings.musicEnabled = line == "on" ? 1 : 0;
  ioCheck(file.close(), "loadSettings closing quorblex.cfg");
}

// First start (or the file was deleted): ask whether there is a sound card and
// write the answer down.
void askAndWriteSettings() {
  // Either folder may exist already; failures here are of no interest, and
  // the file's creation below reports any real trouble with drive C.
  (void)dosMakeFolder(SETTINGS_FOLDER_1);
  (void)dosMakeFolder(SETTINGS_FOLDER_2);

  ioCheck(hostConsoleWriteLine("Choose sound:"), "loadSettings writing the question");
  ioCheck(hostConsoleWriteLine("0 - no sound whatsoever"), "loadSettings writing the question");
  ioCheck(hostConsoleWriteLine("1 - well yeah, I think I have a Soundblasterish thing or something like that"),
          "loadSettings writing the question");

  // Only 0 and 1 answer; every other key is swallowed without an echo.
  do {
    pollKey();
  } while (keyboard.lastKey != '0' && keyboard.lastKey != '1');
  runSettings.musicEnabled = keyboard.lastKey == '1' ? 1 : 0;

  // The file goes to a temporary file first and is renamed into place on
  // close, so a run stopped part way never leaves half a settings file.
  TextFile file;
  ioCheck(file.create(SETTINGS_FILE, /*safeReplace=*/true), "loadSettings creating quorblex.cfg");
  ioCheck(file.writeLine("sound="), "loadSettings writing quorblex.cfg");
  ioCheck(file.writeLine(runSettings.musicEnabled == 0 ? "off" : "on"), "loadSettings writing quorblex.cfg");
  ioCheck(file.close(), "loadSettings closing quorblex.cfg");
}

}  // namespace

void loadSettings() {
  {
    TextFile file;
    if (file.openRead(SETTINGS_FILE) == 0)
      readSettings(file);
    else
      askAndWriteSettings();
  }

  if (runSettings.musicEnabled == 1) {
    musicInit();
    musicPlayFile(musicResult, 7, 14000, 0, 4, "quorblex.mod");
    musicSetVolumes(255, 255, 255, 255);
  }
}
