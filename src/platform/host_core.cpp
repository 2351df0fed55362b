// The host layer's core: choosing the machine, its shared state, the clock's
// retrace arithmetic, the event log and the way out.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/host.h"
#include "platform/host_options.h"
#include "platform/machine.h"
#include "platform/replay_session.h"
#include "platform/vga_tables.h"

namespace host {

namespace {

std::unique_ptr<Machine>& currentMachine() {
  static std::unique_ptr<Machine> m;
  return m;
}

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
  if (!m) m = makeQuietVirtualMachine();
  return *m;
}

void logEvent(const std::string& what) { machine().log(what); }

constexpr int64_t RETRACE_MILLIHERTZ = 70086;
constexpr int64_t PICO_PER_SECOND = 1000000000000;

Nanos retraceStart(int64_t n) {
  return static_cast<Nanos>(static_cast<__int128>(n) * PICO_PER_SECOND / RETRACE_MILLIHERTZ);
}

int64_t nextRetraceAfter(Nanos t) {
  // retraceStart(n) > t exactly when n * 1e12 >= (t + 1) * 70086, so the
  // answer is that quotient rounded up.
  __int128 num = (static_cast<__int128>(t) + 1) * RETRACE_MILLIHERTZ;
  __int128 n = num / PICO_PER_SECOND;
  if (n * PICO_PER_SECOND < num) ++n;
  return static_cast<int64_t>(n);
}

}  // namespace host

void hostStart(int& argc, char**& argv) {
  host::readHostOptions(argc, argv);
  // The credit lines are copied to standard output; a reader that went away
  // must not kill the program with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const char* choice = std::getenv("QUORBLEX_MACHINE");
  bool useVirtual = choice && std::strcmp(choice, "virtual") == 0;
  host::startReplays(argc, argv, !useVirtual);
  host::currentMachine() = useVirtual ? host::makeVirtualMachine() : host::makeWindowMachine();
  host::startRecording(!useVirtual);
}

void hostExit(int status) {
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    status = host::finishReplays(status, host::machine().now());
    host::logEvent("exit " + std::to_string(status));
    host::machine().finish(status);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}
