// Inside the host layer: this run's recording, or the replay it plays.
//
// A recording writes what the run was given into a replay file (see
// replay_file.h) as it goes: the seed, the game's switches and drive C at the
// start, then each input event with the retrace start at which it reached the
// game, and every CHECK_EVERY retraces a check of the display and the tones.
// The window machine records every run by default into
// $XDG_STATE_HOME/quorblex/replays/ (the newest KEEP_REPLAYS kept).
//
// A replay gives the game the recorded switches and seed and runs it on a
// copy of the recorded drive C in a folder of its own under
// $XDG_RUNTIME_DIR/quorblex (else $XDG_STATE_HOME/quorblex), removed at
// every end the program sees; one that a killed run left is removed by the
// next start.
// Its outcomes, as exit statuses:
//   the game's own  the replay ended as the recorded run did
//   2               the file cannot be read
//   244             recorded by another version (or another replay format)
//   245             damaged: a line that cannot be read, or the lines do not
//                   match the trailer's count and CRC
//   246             truncated: replayed to where the recording stops
//   247             out of step: a check differs, or the game ends earlier,
//                   later or otherwise than the recorded run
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

// A key or mouse event, as the machine hands it to the game.
void recordInput(const ScriptEvent& event);
// The machine's clock passes the start of retrace n.
void retracePassed(int64_t n);
// Carries out a CHECK, CLOSE or END event; false for other kinds.
bool applyControl(const ScriptEvent& event);
// The run is ended by the close button (CLOSE) or switched off (END); the
// recording gets the event at retrace n.
void endedBy(ScriptEvent::Kind how, int64_t n);
// A key of the player's ended the window's replay.
void replayStopped();

// At the end of the run: the recording's trailer, the replay's last
// comparison and the removal of its drive C. Returns the status to end with.
int finishReplays(int status, Nanos clock);

}  // namespace host
