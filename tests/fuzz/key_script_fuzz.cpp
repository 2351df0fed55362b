// The key script: any text parses or is refused with a message; a parsed
// script's events are in the order of their retraces, and no snap name can
// reach outside the capture folder.
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/input/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<host::ScriptEvent> events;
  std::string error;
  if (!host::parseKeyScript({reinterpret_cast<const char*>(data), size}, events, error)) {
    if (error.empty()) fuzz::fail("a script was refused without a message");
    return 0;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i > 0 && events[i].retrace < events[i - 1].retrace) fuzz::fail("events out of order");
    const std::string& name = events[i].name;
    if (events[i].kind == host::ScriptEvent::SNAP &&
        (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos))
      fuzz::fail("a snap name that leaves the capture folder");
  }
  return 0;
}
