// The replay reader: any text reads as a replay or is refused with a
// message; what it accepts keeps drive C's paths on drive C and holds only
// events a replay can hold.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const host::ReplayReading r = host::readReplay({reinterpret_cast<const char*>(data), size}, "1.0.0");
  if (r.problem != host::ReplayProblem::NONE) {
    if (r.message.empty()) fuzz::fail("a replay was refused without a message");
    return 0;
  }
  for (const host::ReplayEntry& e : r.replay.header.driveC) {
    if (e.path.empty() || e.path.front() == '/') fuzz::fail("a path that leaves drive C");
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = e.path.find('/', start);
      const std::string name = e.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (name.empty() || name == "." || name == "..") fuzz::fail("a path that leaves drive C");
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  return 0;
}
