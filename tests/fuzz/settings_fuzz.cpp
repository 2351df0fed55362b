// The settings file: any readable file sets the music choice to 0 or 1
// without a stop, and never makes the game ask again or rewrite the file.
#include <string>

#include "fuzz_support.h"
#include "host/pc/host.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepare();
  const std::string file = fuzz::driveC() + "/zentrova/quorblex/quorblex.cfg";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile(file, bytes);
  try {
    loadSettings();
  } catch (const fuzz::Stopped& stop) {
    fuzz::fail("reading the settings stopped with " + std::to_string(stop.status));
  }
  if (runSettings.musicEnabled != 0 && runSettings.musicEnabled != 1)
    fuzz::fail("the music choice is neither on nor off");
  if (fuzz::readFile(file) != bytes) fuzz::fail("a readable settings file was rewritten");
  hostMusicStop();
  return 0;
}
