// The game's tune: a cheerful arcade loop of about a minute, with
// instruments synthesised here.
#pragma once

#include "make_mod/mod_writer.h"

namespace tune {

// Instrument slots of the tune.
enum Slot : uint8_t {
  PULSE_LEAD = 1,
  PLUCK_CHORD = 2,
  TRIANGLE_BASS = 3,
  KICK = 4,
  SNARE = 5,
  HI_HAT = 6,
  SOFT_LEAD = 7,
};

// Channels: the melody, the chords, the bass and the drums.
enum Channel : int { LEAD = 0, CHORDS = 1, BASS = 2, DRUMS = 3 };

modfile::Instrument makeInstrument(Slot slot);

// Writes one channel of a pattern from a line of notes, for instrument
// `instrument`. Tokens, separated by spaces:
//   C-2, C#2 ...     a note (octaves 1..3) that holds for one row
//   C-2,047          the same with an effect (three hex digits) on every row
//   .                a row on which nothing new happens
//   ^                the note stops (volume 0)
//   :N after a token makes it last N rows; ' at the very end of a note
//   token cuts it three ticks into its last row (staccato).
// With vibrato non-zero, notes of four rows or more without an effect of
// their own get that vibrato from their third row on.
// The line must fill the 64 rows exactly.
void writeLine(modfile::Pattern& pattern, int channel, uint8_t instrument, const std::string& line,
               uint8_t vibrato = 0);

// Writes the drum channel from one character per row ('|' is ignored):
// k kick, s snare, h soft hi-hat, H loud hi-hat, . nothing.
void writeDrums(modfile::Pattern& pattern, int channel, const std::string& rows);

modfile::Module makeTune();

}  // namespace tune
