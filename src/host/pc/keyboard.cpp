// The BIOS keyboard buffer and the console's key calls.
#include "host/pc/host.h"
#include "host/pc/machine.h"

namespace host {

void pushKey(uint8_t ascii, uint8_t scan) {
  HostState& s = state();
  if (s.keyCount >= 15) return;  // the BIOS beeps and forgets the key
  s.keys[(s.keyHead + s.keyCount) % 15] = BufferedKey{ascii, scan};
  ++s.keyCount;
}

namespace {

bool keyWaiting(const HostState& s) { return s.pendingScan >= 0 || s.keyCount > 0; }

uint8_t logged(uint8_t b) {
  logEvent("key " + std::to_string(b));
  return b;
}

}  // namespace

}  // namespace host

bool hostKeyPressed() {
  auto& s = host::state();
  host::machine().takeInput();
  if (host::keyWaiting(s)) return true;
  host::machine().idle();
  return host::keyWaiting(s);
}

uint8_t hostReadKey() {
  auto& s = host::state();
  host::machine().takeInput();
  if (s.pendingScan >= 0) {
    auto scan = static_cast<uint8_t>(s.pendingScan);
    s.pendingScan = -1;
    return host::logged(scan);
  }
  auto& m = host::machine();
  // Nothing waiting: wait in short steps, so input is handled meanwhile.
  while (s.keyCount == 0) m.waitUntil(m.now() + 1000000);
  host::BufferedKey key = s.keys[s.keyHead];
  s.keyHead = (s.keyHead + 1) % 15;
  --s.keyCount;
  if (key.ascii == 0) s.pendingScan = key.scan;
  return host::logged(key.ascii);
}

void hostSetBreakCheck(bool on) { (void)on; }
