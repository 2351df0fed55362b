// A replay written and read back: whatever drive C held, whatever the
// switches and the input were, the recording reads back whole, with the
// same seed, switches, drive C, events and end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/replay/replay_file.h"

namespace {

// Takes the input apart a piece at a time; past its end everything is 0.
struct Input {
  const uint8_t* data;
  std::size_t size, at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  // The top byte is made unsigned before its shift, since moving it 24 places as an int could run
  // into the sign bit.
  uint32_t word() { return byte() | byte() << 8 | byte() << 16 | static_cast<uint32_t>(byte()) << 24; }
  // Stops early when the input runs out, so the result can be shorter than n or empty; unlike
  // byte(), it adds no zeros.
  std::string bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && at < size; ++i) s += static_cast<char>(byte());
    return s;
  }
  bool more() const { return at < size; }
};

// A relative path of names as drive C can hold them (no empty name, no
// "." or "..", no NUL): any other bytes.
std::string pathFrom(Input& in) {
  std::string path;
  // A first byte of 4 gives 1 + 4 % 3 = 2 names, each led by its own length byte.
  const int names = 1 + in.byte() % 3;
  for (int n = 0; n < names; ++n) {
    std::string name = in.bytes(1 + in.byte() % 12);
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    // Comes after the replacement above and also catches the empty name that exhausted input
    // gives, so the path always has at least one valid name.
    if (name.empty() || name == "." || name == "..") name = "n";
    path += (path.empty() ? "" : "/") + name;
  }
  return path;
}

}  // namespace

// The input is spent in a fixed order: seed, switches, drive C, events, end. Changing that order
// changes what every saved input means. A mismatch aborts through fuzz::fail.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in{data, size};
  host::ReplayHeader header;
  header.version = "1.0.0";
  header.seed = in.word();
  for (int n = in.byte() % 4; n > 0; --n) header.switches.push_back(in.bytes(in.byte() % 8));
  std::map<std::string, host::ReplayEntry> files;  // in name order, as drive C is read
  for (int n = in.byte() % 5; n > 0; --n) {
    host::ReplayEntry e;
    e.path = pathFrom(in);
    e.folder = in.byte() % 2 == 0;
    if (!e.folder) e.bytes = in.bytes(in.byte());
    // A path drawn twice keeps only its later entry, so the header never lists the same path
    // twice.
    files[e.path] = e;
  }
  for (auto& [path, e] : files) header.driveC.push_back(e);

  std::vector<host::ScriptEvent> events;
  int64_t retrace = 1;
  while (in.more() && events.size() < 64) {
    host::ScriptEvent e;
    // Steps run from 0 to 39, so retraces never fall but may repeat: steps of 5 and 0 from the
    // start give 6 and 6.
    retrace += in.byte() % 40;
    e.retrace = retrace;
    switch (in.byte() % 3) {
      case 0:
        e.kind = host::ScriptEvent::KEY;
        e.ascii = in.byte();
        e.scan = in.byte();
        break;
      case 1:
        e.kind = host::ScriptEvent::MOUSE;
        e.x = static_cast<int>(in.word() % 320);
        e.y = in.byte() % 200;
        e.buttons = in.byte() % 4;
        break;
      default: e.kind = host::ScriptEvent::CHECK; e.check = in.word();
    }
    events.push_back(e);
  }
  // The braces take how, status and time from the input in that order. With fewer than 64 events
  // the input is already used up, so all three are 0; other values need a full 64 events and bytes
  // left over.
  const host::ReplayExit exit{static_cast<host::ReplayExit::How>(in.byte() % 3), in.byte(),
                              static_cast<int64_t>(in.word())};

  char* text = nullptr;
  std::size_t length = 0;
  // The stream sets text and length reliably only once flushed or closed, so both are read after
  // finish. The buffer is malloc's and is freed here once copied.
  std::FILE* file = ::open_memstream(&text, &length);
  if (!file) return 0;
  {
    host::ReplayWriter writer(file);
    writer.header(header);
    for (const host::ScriptEvent& e : events) writer.event(e);
    writer.finish({}, exit);  // closes the stream
  }
  const std::string written(text, length);
  std::free(text);

  // The version matches the one put in the header, so a difference between versions cannot explain
  // a refusal.
  const host::ReplayReading r = host::readReplay(written, "1.0.0");
  if (r.problem != host::ReplayProblem::NONE) fuzz::fail("a written replay was refused: " + r.message);
  const host::Replay& back = r.replay;
  if (!back.whole) fuzz::fail("a written replay reads as cut off");
  if (back.header.seed != header.seed) fuzz::fail("the seed changed");
  if (back.header.switches != header.switches) fuzz::fail("the switches changed");
  // Checked before the loop because it indexes both lists by the same i; the events below follow
  // the same pattern.
  if (back.header.driveC.size() != header.driveC.size()) fuzz::fail("drive C lost or gained entries");
  for (std::size_t i = 0; i < header.driveC.size(); ++i) {
    const host::ReplayEntry &a = header.driveC[i], &b = back.header.driveC[i];
    if (a.path != b.path || a.folder != b.folder || a.bytes != b.bytes) fuzz::fail("drive C's " + a.path + " changed");
  }
  if (back.events.size() != events.size()) fuzz::fail("events lost or gained");
  for (std::size_t i = 0; i < events.size(); ++i)
    if (back.events[i].retrace != events[i].retrace ||
        host::formatScriptEvent(back.events[i]) != host::formatScriptEvent(events[i]))
      fuzz::fail("event " + std::to_string(i) + " changed: " + host::formatScriptEvent(events[i]));
  // The end is tested for presence first, since the comparisons after it dereference it.
  if (!back.exit || back.exit->how != exit.how || back.exit->status != exit.status || back.exit->time != exit.time)
    fuzz::fail("the end changed");
  return 0;
}
