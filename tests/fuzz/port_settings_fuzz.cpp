// The port's settings file: any file loads or is refused in one printable
// line; a file that loads writes back as one that loads to the same
// settings, and so does one after the window's size and display were
// remembered, however far outside the file's ranges they were.
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "host/port/port_config.h"

namespace {

bool sameSettings(const host::PortSettings& a, const host::PortSettings& b) {
  return a.fullScreen == b.fullScreen && a.scale == b.scale && a.width == b.width && a.height == b.height &&
         a.scaling == b.scaling && a.aspect == b.aspect && a.display == b.display && a.vsync == b.vsync &&
         a.pauseWhenLeft == b.pauseWhenLeft && a.musicVolume == b.musicVolume && a.effectsVolume == b.effectsVolume;
}

void expectPrintableLine(const std::string& report) {
  for (char c : report)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fuzz::fail("a report with a control character: " + report);
}

int32_t numberAt(const uint8_t* data, std::size_t size, std::size_t at) {
  int32_t v = 0;
  if (size >= at + 4) std::memcpy(&v, data + at, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepare();
  const std::string path = fuzz::currentFolder() + "/quorblex.conf";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ::unlink(path.c_str());
  fuzz::writeFile(path, bytes);

  host::PortConfig config;
  const std::string report = config.load(path);
  expectPrintableLine(report);
  if (fuzz::readFile(path) != bytes) fuzz::fail("loading changed the file");
  if (!report.empty()) {
    if (!config.save()) fuzz::fail("a refused file failed to be left alone");
    if (fuzz::readFile(path) != bytes) fuzz::fail("a refused file was rewritten");
    return 0;
  }
  // Written back, it loads to the same settings and writes the same text.
  const std::string text = config.text();
  host::PortConfig again;
  fuzz::writeFile(path, text);
  if (!again.load(path).empty()) fuzz::fail("the port's own text did not load");
  if (!sameSettings(config.settings(), again.settings())) fuzz::fail("the text loads to other settings");
  if (again.text() != text) fuzz::fail("the text is not stable");

  // Whatever the window was, the file takes back what is written.
  again.remember(size % 2 == 1, numberAt(data, size, 0), numberAt(data, size, 4), numberAt(data, size, 8));
  if (!again.save()) fuzz::fail("the save failed");
  host::PortConfig remembered;
  if (!remembered.load(path).empty()) fuzz::fail("a remembered window is written as the file refuses it");
  return 0;
}
