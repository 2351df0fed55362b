// Inside the host layer: the one 48 kHz mono audio stream that the speaker
// and the music share. Every change is stamped with the machine time at which
// the program made it and takes effect at that exact sample.
#pragma once

#include <cstdint>
#include <string>

#include "host/pc/machine.h"

namespace host::audio {

constexpr int SAMPLE_RATE = 48000;

// The sample at which time t falls: floor(t * 48000 / 1e9).
int64_t sampleAt(Nanos t);

// The clock a sound device's stream keeps in step with (the window
// machine's now()); set before a device is opened.
using Clock = Nanos (*)();
void setClock(Clock now);

// Starts the stream; false when it is already started. deviceComing: a sound
// device is being opened for it (the window machine's, which plugs in below);
// without one the stream is only rendered on demand.
bool open(bool deviceComing);
// The player's volumes, in percent (100 each unless set).
void setVolumes(int music, int effects);
// Where the music is in its tune, in seconds (0 when none plays).
double musicSeconds();
// The speaker: a band-limited square wave of hz Hz from time t (0 = silent).
void tone(Nanos t, uint16_t hz);
// Loads and starts a module, looping for ever; 0 when it plays, 1 when the
// file cannot be read, 3 when it is not a module, 4 when the window machine
// has no sound device to play it on.
int musicStart(Nanos t, const std::string& hostPath);
bool musicPlaying();
// Both do nothing while no music plays.
void musicVolumes(Nanos t, const uint8_t volumes[4]);
void musicStop(Nanos t);
// How many samples the device has made so far.
int64_t samplesPlayed();
// Renders the stream up to time t into the capture file, when one is set.
void renderUntil(Nanos t);
// Sets the capture file (16-bit mono WAV), written by close().
void captureTo(const std::string& wavPath);
// Ends the stream and makes it ready to be started afresh. A sound device
// is closed before; what it had not played is not rendered.
void close(Nanos t);

// The side a sound device plugs in by. The device renders ahead of the
// program: a change the program makes at time t is heard at sampleAt(t) +
// latency on the device's stream, the latency being the device's buffer and
// a margin for its callback's timing.
constexpr int DEVICE_BUFFER = 512;
// A device of bufferSamples a buffer now pulls the stream; from here on
// changes are stamped with its latency.
void deviceAttached(int bufferSamples);
// The device went: what was queued for it is applied now; from here on
// changes apply as they come, and the music keeps its time.
void deviceDetached();
// The device that was coming is open, or none will open (then there is no
// sound card to play music on). Either way the music passed over from now on
// keeps its time, for a device that may come later.
void deviceSettled(bool opened);
// Fills the device's next buffer of count samples, in step with the clock.
void pull(float* out, int count);
// Whether the device may rest: nothing sounds (no music, the speaker off
// and settled) and nothing is due, so the stream would be zeros.
bool silent();
// The device stopped pulling because the stream is silent. The next change
// calls wake() (outside the stream's lock) so that it pulls again, and its
// first buffer then goes no further than that change: its first sample is
// heard, on the sample it was stamped with.
void deviceResting(void (*wake)());

}  // namespace host::audio
