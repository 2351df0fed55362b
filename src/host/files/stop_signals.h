// Inside the host layer: the signals that switch the machine off. SIGINT,
// SIGTERM and SIGHUP (the terminal closed) are only noted by the handler;
// the machine ends the program at its next retrace start, and a wait that
// may take long (a lock another game holds) looks for them as it waits.
#pragma once

namespace host {

// Installs the handler for the three signals (once; later calls only set
// an action given). The action ends the program for a caught signal;
// without one, a wait that sees a signal gives up instead.
using StopAction = void (*)(int signal);
void catchStopSignals(StopAction action = nullptr);

// The signal caught so far, or 0.
int caughtStopSignal();

// Carries out the action when a signal was caught (it does not come back);
// true when a signal was caught and there is no action to end the run.
bool stopRequested();

// Writing past the file-size limit (ulimit -f) fails with EFBIG instead of
// killing the program, so that it is reported as the error of the file
// being written. Set once, for the whole run.
void ignoreFileSizeSignal();

}  // namespace host
