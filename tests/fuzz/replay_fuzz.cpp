// The replay reader: any text reads as a replay or is refused with a
// message; what it accepts keeps drive C's paths (its folders, the files it
// serves and the files it compares) on drive C.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const host::ReplayReading r = host::readReplay({reinterpret_cast<const char*>(data), size}, "1.0.0");
  if (r.problem != host::ReplayProblem::NONE) {
    if (r.message.empty()) fuzz::fail("a replay was refused without a message");
    return 0;
  }
  std::vector<std::string> paths;
  for (const host::ReplayEntry& e : r.replay.header.driveC) paths.push_back(e.path);
  for (const host::DriveCRead& read : r.replay.reads) paths.push_back(read.path);
  for (const host::DriveCWritten& written : r.replay.written) paths.push_back(written.path);
  for (const std::string& path : paths) {
    if (path.empty() || path.front() == '/') fuzz::fail("a path that leaves drive C");
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = path.find('/', start);
      const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (name.empty() || name == "." || name == "..") fuzz::fail("a path that leaves drive C");
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  return 0;
}
