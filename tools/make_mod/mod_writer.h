// A small writer of four-channel modules in the classic "M.K." layout:
//
//   0     title, 20 bytes, zero-padded
//   20    31 instrument slots of 30 bytes: name (22), length in words
//         (big-endian), finetune (low nibble, -8..7), volume (0..64),
//         loop start in words, loop length in words (1 = no loop)
//   950   song length (number of positions played, 1..128)
//   951   restart byte, 127
//   952   order table, 128 pattern numbers
//   1080  "M.K."
//   1084  the patterns, 64 rows x 4 channels x 4 bytes = 1024 bytes each,
//         as many as the highest pattern number in the order table plus one
//         then the sample data of the 31 slots in order, 8-bit signed
//
// A note is 4 bytes: the instrument's high nibble and the 12-bit Amiga period,
// then the instrument's low nibble and the effect, then the effect's parameter.
//
// The writer checks everything it is given and throws std::invalid_argument
// rather than write a module that a player would read differently.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace modfile {

constexpr int CHANNELS = 4;
constexpr int ROWS = 64;
constexpr int INSTRUMENT_SLOTS = 31;
constexpr int MAX_PATTERNS = 64;  // pattern numbers of an "M.K." module are 0..63
constexpr int ORDER_SLOTS = 128;
constexpr std::size_t HEADER_BYTES = 1084;
constexpr std::size_t PATTERN_BYTES = ROWS * CHANNELS * 4;
constexpr std::size_t MAX_SAMPLE_BYTES = 2 * 65535;

// Amiga periods of the three octaves C-1..B-3 at finetune 0. Players apply an
// instrument's finetune themselves.
constexpr std::array<uint16_t, 36> PERIODS = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

// The period of note `semitone` (0 = C .. 11 = B) in `octave` 1..3.
inline uint16_t notePeriod(int octave, int semitone) {
  if (octave < 1 || octave > 3 || semitone < 0 || semitone > 11)
    throw std::invalid_argument("note outside the three octaves of the period table");
  return PERIODS[static_cast<std::size_t>((octave - 1) * 12 + semitone)];
}

// The playback rate in Hz of a sample played at `period` (PAL Amiga clock).
constexpr double sampleRateOf(uint16_t period) { return 3546894.6 / period; }

// Effects used by the tune (the effect nibble; the parameter is the byte).
enum Effect : uint8_t {
  FX_ARPEGGIO = 0x0,
  FX_VIBRATO = 0x4,
  FX_SET_VOLUME = 0xC,
  FX_EXTENDED = 0xE,  // parameter 0xCx: cut the note after x ticks
  FX_SPEED = 0xF,     // parameter below 0x20: ticks per row, else beats per minute
};

struct Instrument {
  std::string name;          // at most 22 characters
  std::vector<int8_t> data;  // an even number of bytes, at most 131070
  int8_t finetune = 0;       // -8..7, in eighths of a semitone
  uint8_t volume = 64;       // 0..64
  // The loop in bytes, both even; a loop length of 0 plays the sample once.
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
};

struct Cell {
  uint16_t period = 0;     // 0: no new note
  uint8_t instrument = 0;  // 0: none, else the slot 1..31
  uint8_t effect = 0;
  uint8_t param = 0;

  bool hasEffect() const { return effect != 0 || param != 0; }
};

struct Pattern {
  std::array<std::array<Cell, CHANNELS>, ROWS> rows{};

  Cell& at(int row, int channel) {
    return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel));
  }
  const Cell& at(int row, int channel) const {
    return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel));
  }
};

struct Module {
  std::string title;                    // at most 20 characters
  std::vector<Instrument> instruments;  // slot 1 first, at most 31
  std::vector<Pattern> patterns;        // pattern 0 first
  std::vector<uint8_t> order;           // the positions played, 1..128 of them
};

namespace detail {

inline void put16(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  out.at(at) = static_cast<uint8_t>(value >> 8);
  out.at(at + 1) = static_cast<uint8_t>(value & 0xFF);
}

inline void putText(std::vector<uint8_t>& out, std::size_t at, const std::string& text, std::size_t size,
                    const char* what) {
  if (text.size() > size) throw std::invalid_argument(std::string(what) + " is too long: " + text);
  for (std::size_t i = 0; i < text.size(); ++i) out.at(at + i) = static_cast<uint8_t>(text[i]);
}

inline void checkInstrument(const Instrument& in) {
  const std::string who = "instrument \"" + in.name + "\": ";
  if (in.data.size() % 2 != 0) throw std::invalid_argument(who + "odd sample length");
  if (in.data.size() > MAX_SAMPLE_BYTES) throw std::invalid_argument(who + "sample longer than 131070 bytes");
  if (in.finetune < -8 || in.finetune > 7) throw std::invalid_argument(who + "finetune outside -8..7");
  if (in.volume > 64) throw std::invalid_argument(who + "volume above 64");
  if (in.loopStart % 2 != 0 || in.loopLength % 2 != 0) throw std::invalid_argument(who + "odd loop bounds");
  if (in.loopLength == 2) throw std::invalid_argument(who + "a loop of one word reads as no loop");
  if (in.loopLength > 0 && in.loopStart + in.loopLength > in.data.size())
    throw std::invalid_argument(who + "loop past the end of the sample");
  if (in.loopLength == 0 && in.loopStart != 0) throw std::invalid_argument(who + "loop start without a loop");
}

inline void checkCell(const Cell& c, std::size_t instruments) {
  if (c.instrument > instruments) throw std::invalid_argument("note names an instrument that is not there");
  if (c.period > 0xFFF) throw std::invalid_argument("period does not fit 12 bits");
  if (c.effect > 0xF) throw std::invalid_argument("effect does not fit 4 bits");
}

}  // namespace detail

// The module's bytes.
inline std::vector<uint8_t> writeModule(const Module& m) {
  if (m.instruments.size() > INSTRUMENT_SLOTS) throw std::invalid_argument("more than 31 instruments");
  if (m.order.empty() || m.order.size() > ORDER_SLOTS) throw std::invalid_argument("song length outside 1..128");
  if (m.patterns.empty() || m.patterns.size() > MAX_PATTERNS)
    throw std::invalid_argument("pattern count outside 1..64");
  // Readers count the patterns from the order table, so every pattern written
  // must be reachable by number and the highest one must be played.
  uint8_t highest = 0;
  for (uint8_t p : m.order) {
    if (p >= m.patterns.size()) throw std::invalid_argument("order table names a pattern that is not there");
    highest = std::max(highest, p);
  }
  if (highest + 1u != m.patterns.size()) throw std::invalid_argument("the last pattern is never played");

  std::size_t sampleBytes = 0;
  for (const Instrument& in : m.instruments) {
    detail::checkInstrument(in);
    sampleBytes += in.data.size();
  }

  std::vector<uint8_t> out(HEADER_BYTES + m.patterns.size() * PATTERN_BYTES + sampleBytes, 0);
  detail::putText(out, 0, m.title, 20, "title");
  for (std::size_t i = 0; i < m.instruments.size(); ++i) {
    const Instrument& in = m.instruments[i];
    const std::size_t at = 20 + 30 * i;
    detail::putText(out, at, in.name, 22, "instrument name");
    detail::put16(out, at + 22, static_cast<uint32_t>(in.data.size() / 2));
    out[at + 24] = static_cast<uint8_t>(in.finetune & 0x0F);
    out[at + 25] = in.volume;
    detail::put16(out, at + 26, in.loopLength > 0 ? in.loopStart / 2 : 0);
    detail::put16(out, at + 28, in.loopLength > 0 ? in.loopLength / 2 : 1);
  }
  // Empty slots still say "no loop".
  for (std::size_t i = m.instruments.size(); i < INSTRUMENT_SLOTS; ++i) detail::put16(out, 20 + 30 * i + 28, 1);

  out[950] = static_cast<uint8_t>(m.order.size());
  out[951] = 127;
  for (std::size_t i = 0; i < m.order.size(); ++i) out[952 + i] = m.order[i];
  out[1080] = 'M';
  out[1081] = '.';
  out[1082] = 'K';
  out[1083] = '.';

  std::size_t at = HEADER_BYTES;
  for (const Pattern& p : m.patterns) {
    for (const auto& row : p.rows) {
      for (const Cell& c : row) {
        detail::checkCell(c, m.instruments.size());
        out[at++] = static_cast<uint8_t>((c.instrument & 0xF0) | (c.period >> 8));
        out[at++] = static_cast<uint8_t>(c.period & 0xFF);
        out[at++] = static_cast<uint8_t>(((c.instrument & 0x0F) << 4) | c.effect);
        out[at++] = c.param;
      }
    }
  }
  for (const Instrument& in : m.instruments)
    for (int8_t s : in.data) out[at++] = static_cast<uint8_t>(s);
  return out;
}

}  // namespace modfile
