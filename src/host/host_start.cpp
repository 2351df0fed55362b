// The host's start: its options, the machine the environment chooses, and
// the run's recording or replay.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/port/host_options.h"
#include "host/replay/replay_session.h"
#include "host/virtual/virtual_machine.h"
#include "host/window/window_machine.h"

void hostStart(int& argc, char**& argv) {
  host::readHostOptions(argc, argv);
  // The credit lines are copied to standard output; a reader that went away
  // must not kill the program with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const char* choice = std::getenv("QUORBLEX_MACHINE");
  bool useVirtual = choice && std::strcmp(choice, "virtual") == 0;
  host::startReplays(argc, argv, !useVirtual);
  host::setExitFilter(host::finishReplays);
  host::installMachine(useVirtual ? host::makeVirtualMachine() : host::makeWindowMachine());
  host::startRecording(!useVirtual);
}
