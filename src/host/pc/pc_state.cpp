// The emulated PC's state, the machine it runs on, the event log and the
// way out.
#include <cstdio>
#include <unistd.h>

#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/pc/vga_tables.h"

namespace host {

namespace {

// Before a machine is installed (unit tests, tools): the clock moves by the
// rule and nothing else happens.
class QuietMachine : public Machine {
 public:
  Nanos now() override { return clock_.now(); }
  void waitUntil(Nanos t) override { advanceTo(clock_.waitTarget(t)); }
  void idle() override { advanceTo(clock_.idleTarget()); }
  void finish(int) override {}

 private:
  void advanceTo(Nanos t) {
    clock_.advanceTo(
        t, [](int64_t) {}, [](Nanos) {}, [](int64_t) {});
  }
  RetraceClock clock_;
};

std::unique_ptr<Machine>& currentMachine() {
  static std::unique_ptr<Machine> m;
  return m;
}

ExitFilter exitFilter = nullptr;

HostState makeStartState() {
  HostState s;
  // The PC comes up in text mode with the BIOS's text palette loaded.
  loadTextPalette(s.dac);
  return s;
}

}  // namespace

HostState& state() {
  static HostState s = makeStartState();
  return s;
}

Machine& machine() {
  auto& m = currentMachine();
  if (!m) m = std::make_unique<QuietMachine>();
  return *m;
}

void installMachine(std::unique_ptr<Machine> m) { currentMachine() = std::move(m); }

void setExitFilter(ExitFilter filter) { exitFilter = filter; }

void logEvent(const std::string& what) { machine().log(what); }

}  // namespace host

void hostExit(int status) {
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    if (host::exitFilter) status = host::exitFilter(status, host::machine().now());
    host::logEvent("exit " + std::to_string(status));
    host::machine().finish(status);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}
