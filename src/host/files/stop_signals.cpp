// The switch-off signals, noted by a handler; the file-size signal, ignored.
#include "host/files/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace host {

namespace {

volatile std::sig_atomic_t caught = 0;
StopAction stopAction = nullptr;

// Only stores the number, as little else is allowed in a signal handler; a later signal replaces
// an earlier one.
extern "C" void noteSignal(int number) { caught = number; }

}  // namespace

void catchStopSignals(StopAction action) {
  // Set before the handler goes in; a call without an action keeps the earlier one.
  if (action) stopAction = action;
  static const bool installed = [] {
    struct sigaction handler {};
    handler.sa_handler = noteSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &handler, nullptr);
    return true;
  }();
  (void)installed;
}

int caughtStopSignal() { return caught; }

bool stopRequested() {
  // Read once, so that the test and the action see the same number even if another signal arrives
  // between.
  const int number = caught;
  if (number == 0) return false;
  if (stopAction) stopAction(number);
  return true;
}

void ignoreFileSizeSignal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace host
