// Inside the host layer: this run's recording, or the replay it plays.
//
// A recording writes what the run was given into a replay file (see
// replay_file.h) as it goes: the seed, the game's switches, the data files
// it reads and drive C's folders at the start, then each input event with
// the retrace start at which it reached the game, every CHECK_EVERY retraces
// a check of the display and the sound, each file of drive C as the game
// found it when it first looked (and again when it changed), and at the
// end, whatever ended the run, the files the game wrote and a last check.
// The window machine records every run by default into
// $XDG_STATE_HOME/quorblex/replays/ (the newest KEEP_REPLAYS kept, see
// recordings_folder.h).
//
// A replay gives the game the recorded switches and seed and runs it on a
// copy of drive C in a folder of its own under $XDG_RUNTIME_DIR/quorblex
// (else $XDG_STATE_HOME/quorblex), into which the recorded files are put as
// the game looks for them; it is removed at every end the program sees, and
// one that a killed run left is removed by the next start. Its outcomes, as
// exit statuses:
//   the game's own  the replay ended as the recorded run did (a run
//                   switched off ends with the recorded status, 143 for
//                   SIGTERM, say)
//   2               the file cannot be read
//   244             recorded by another version (or another replay format)
//   245             damaged: a line that cannot be read, or the lines do not
//                   match the trailer's count and CRC
//   246             truncated: replayed to where the recording stops
//   247             out of step: a check differs, or the run ends earlier,
//                   later or otherwise than the recorded run, or leaves
//                   other files on drive C
//   248             the data files differ from the recorded run's (before
//                   the game starts)
//   249             the window's replay was stopped by a key or the close
//                   button before its end
// Each is reported in one line on standard error.
#pragma once

#include <cstdint>
#include <vector>

#include "host/input/key_script.h"
#include "host/pc/machine.h"

namespace host {

constexpr int64_t CHECK_EVERY = 70;
constexpr int KEEP_REPLAYS = 20;

constexpr int STATUS_OTHER_VERSION = 244;
constexpr int STATUS_DAMAGED = 245;
constexpr int STATUS_TRUNCATED = 246;
constexpr int STATUS_OUT_OF_STEP = 247;
constexpr int STATUS_OTHER_DATA = 248;
constexpr int STATUS_STOPPED = 249;
// The virtual machine switched off by an "end" event.
constexpr int STATUS_SWITCHED_OFF = 250;
// The virtual machine switched off when its script was over and quiet.
constexpr int STATUS_QUIET = 251;

// Reads --replay before the machine is made. A replay replaces argc and
// argv with the recorded switches.
void startReplays(int& argc, char**& argv, bool windowMachine);
// Reads --record and --no-record once the machine is made (a run that could
// not open its window leaves no recording), before the game starts.
void startRecording(bool windowMachine);

bool replaying();
// Removes the replay's copy of drive C now, for an end that skips the exit
// handlers (a window that cannot open).
void discardReplayCopy();
// The replay's events in retrace order (empty when not replaying).
std::vector<ScriptEvent> takeReplayEvents();

// The game time at which the recorded run was switched off by the virtual
// machine, its script over and quiet (251), or -1: a replay on the virtual
// machine switches off there too, between two retrace starts as it did.
Nanos replayQuietEnd();

// A key or mouse event, as the machine hands it to the game.
void recordInput(const ScriptEvent& event);
// The machine's clock passes the start of retrace n.
void retracePassed(int64_t n);
// Carries out a CHECK, CLOSE or END event; false for other kinds.
bool applyControl(const ScriptEvent& event);
// Ends the run by the close button (CLOSE) or switched off (END) at the
// start of retrace n, with this status; the recording gets the event.
[[noreturn]] void endRun(ScriptEvent::Kind how, int64_t n, int status);
// The player stopped the window's replay at retrace n ("a key", "the close
// button"): said in one line, status 249.
[[noreturn]] void replayStopped(const char* by, int64_t n);

// At the end of the run: the recording's trailer, the replay's last
// comparison and the removal of its drive C. Returns the status to end with.
int finishReplays(int status, Nanos clock);

}  // namespace host
