// Inside the host layer: the sound device the window machine plays the audio
// stream on, through SDL. It pulls the stream's samples on SDL's audio
// thread; the stream stamps the changes with its latency.
#pragma once

#include <cstdint>

#include "host/pc/machine.h"

namespace host::sound_device {

// Starts the audio stream with a device. The device opens on a thread of its
// own, so the window need not wait for it; when none opens, one line on
// standard error says the game plays silently.
void open();
// The device in use went away: the stream goes on without it (silently,
// the music keeping its time) until appeared() finds another.
void lost(uint32_t device);
// A sound device was plugged in: it is taken when the stream has none.
void appeared();
// Holds the device where it is (the window is left) and lets it go on from
// there; the clock must not move meanwhile.
void pause(bool held);
// Lets the device rest while the stream is silent (no music, the speaker
// off and settled), so that silence costs nothing; the stream's next change
// wakes it in time for its first sample. Called by the game's thread.
void restWhenSilent();
// The device that plays the stream now (SDL's id), 0 for none, and how many
// have been opened.
uint32_t inUse();
int timesOpened();
// Closes the device, then the stream at time t.
void close(Nanos t);

}  // namespace host::sound_device
