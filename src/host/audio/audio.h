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

// The clock the device's stream keeps in step with (the window machine's
// now()); set before open(true).
using Clock = Nanos (*)();
void setClock(Clock now);

// Starts the stream. With a device the window machine plays it live (the
// device opens on a thread of its own, so the window need not wait for it;
// when none opens, one line on standard error says the game plays
// silently); without one the stream is only rendered on demand.
void open(bool useDevice);
// The device in use went away: the stream goes on without it (silently,
// the music keeping its time) until deviceAppeared() finds another.
void deviceLost(uint32_t device);
// A sound device was plugged in: the stream takes it when it has none.
void deviceAppeared();
// The player's volumes, in percent (100 each unless set).
void setVolumes(int music, int effects);
// The sound device that plays the stream now (SDL's id), 0 for none, and how
// many the stream has opened.
uint32_t deviceInUse();
int devicesOpened();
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
// Holds the device's stream where it is (the window is left) and lets it go
// on from there; the clock must not move meanwhile.
void pause(bool held);
// How many samples the device has made so far.
int64_t samplesPlayed();
// Renders the stream up to time t into the capture file, when one is set.
void renderUntil(Nanos t);
// Sets the capture file (16-bit mono WAV), written by close().
void captureTo(const std::string& wavPath);
void close(Nanos t);

}  // namespace host::audio
