// The host's start: its options, the machine the environment chooses, and
// the run's recording or replay.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/files/stop_signals.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/port/host_options.h"
#include "host/replay/replay_session.h"
#include "host/virtual/virtual_machine.h"
#include "host/window/window_machine.h"

namespace {

// A switch-off signal that comes while the program waits outside the
// machine's clock (for another game's lock): the run ends as at a retrace.
void switchOff(int signal) {
  const int64_t n = host::nextRetraceAfter(host::machine().now());
  if (host::replaying()) host::replayStopped("a signal", n);
  host::endRun(host::ScriptEvent::END, n, 128 + signal);
}

}  // namespace

void hostStart(int& argc, char**& argv) {
  host::catchStopSignals(switchOff);
  host::readHostOptions(argc, argv);
  // The credit lines are copied to standard output; a reader that went away
  // must not kill the program with SIGPIPE. A write past the file-size limit
  // is an error of the file being written, never the end of the run.
  std::signal(SIGPIPE, SIG_IGN);
  host::ignoreFileSizeSignal();
  const char* choice = std::getenv("QUORBLEX_MACHINE");
  bool useVirtual = choice && std::strcmp(choice, "virtual") == 0;
  host::startReplays(argc, argv, !useVirtual);
  host::setExitFilter(host::finishReplays);
  host::installMachine(useVirtual ? host::makeVirtualMachine() : host::makeWindowMachine());
  host::startRecording(!useVirtual);
}
