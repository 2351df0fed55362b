// The game's tune: C major, 150 beats per minute, four rows to a beat and
// four bars to a pattern. An intro, a theme (A) told twice, an answer (B)
// told twice, a softer bridge, the theme again, and a last turn of the theme
// that ends on the dominant and runs back into the intro, so the song loops
// from its first position without a seam.
#include "make_mod/tune.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace tune {

using modfile::Cell;
using modfile::Instrument;
using modfile::Module;
using modfile::Pattern;

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// Pitched instruments hold whole cycles of 32 samples (64 for the bass, an
// octave below). Played at C-2 a 32-sample cycle sounds at 259 Hz, a little
// below middle C; a finetune of +1 (an eighth of a semitone) brings it within
// 5 cents.
constexpr int CYCLE = 32;
constexpr int8_t PITCHED_FINETUNE = 1;

// The drums are synthesised at the rate of the note they are played on.
const double KICK_RATE = modfile::sampleRateOf(modfile::notePeriod(2, 0));   // C-2
const double SNARE_RATE = modfile::sampleRateOf(modfile::notePeriod(3, 0));  // C-3

// A small noise source of our own, so that the tune comes out the same on
// every machine.
struct Noise {
  uint32_t state = 0x2545F491u;
  double next() {  // -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

int8_t toSample(double v) {
  const double s = std::round(std::clamp(v, -1.0, 1.0) * 127.0);
  return static_cast<int8_t>(s);
}

// Scales a signal so that its loudest point reaches `peak` (0..1).
std::vector<int8_t> normalise(const std::vector<double>& signal, double peak) {
  double most = 0;
  for (double v : signal) most = std::max(most, std::abs(v));
  std::vector<int8_t> out;
  out.reserve(signal.size());
  for (double v : signal) out.push_back(toSample(most > 0 ? v * peak / most : 0));
  return out;
}

// A pulse wave whose width swings from a half down to a fifth and back over
// sixteen cycles: the loop of all sixteen gives the lead its slow shimmer.
Instrument pulseLead() {
  constexpr int cycles = 16;
  std::vector<double> wave;
  for (int k = 0; k < cycles; ++k) {
    const double duty = 0.5 - 0.3 * (0.5 - 0.5 * std::cos(TWO_PI * k / cycles));
    const int high = static_cast<int>(std::lround(duty * CYCLE));
    for (int i = 0; i < CYCLE; ++i) wave.push_back(i < high ? 1.0 : -1.0);
  }
  // A gentle smoothing, taken round the loop so the seam stays clean, takes
  // the edge off the square corners.
  std::vector<double> soft(wave.size());
  const std::size_t n = wave.size();
  for (std::size_t i = 0; i < n; ++i) soft[i] = 0.25 * wave[(i + n - 1) % n] + 0.5 * wave[i] + 0.25 * wave[(i + 1) % n];
  Instrument in{"pulse lead", normalise(soft, 0.75), PITCHED_FINETUNE, 36, 0, 0};
  in.loopLength = static_cast<uint32_t>(in.data.size());
  return in;
}

// A sine with a little of its second and third harmonics, for the bridge.
Instrument softLead() {
  std::vector<double> wave;
  for (int i = 0; i < CYCLE; ++i) {
    const double x = TWO_PI * i / CYCLE;
    wave.push_back(std::sin(x) + 0.25 * std::sin(2 * x) + 0.08 * std::sin(3 * x));
  }
  Instrument in{"soft lead", normalise(wave, 0.85), PITCHED_FINETUNE, 44, 0, 0};
  in.loopLength = static_cast<uint32_t>(in.data.size());
  return in;
}

// A triangle of 64 samples, an octave below the leads.
Instrument triangleBass() {
  constexpr int cycle = 2 * CYCLE;
  std::vector<double> wave;
  for (int i = 0; i < cycle; ++i) {
    const double phase = static_cast<double>(i) / cycle;  // starts at 0, rising
    wave.push_back(phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4);
  }
  Instrument in{"triangle bass", normalise(wave, 0.95), PITCHED_FINETUNE, 52, 0, 0};
  in.loopLength = static_cast<uint32_t>(in.data.size());
  return in;
}

// A plucked string made of its first eight harmonics, the higher ones dying
// away faster, so the tone goes from bright to round as it fades. Played
// with an arpeggio effect it strums a chord.
Instrument pluckChord() {
  constexpr int length = 4096;
  const double rate = modfile::sampleRateOf(modfile::notePeriod(2, 0));
  std::vector<double> wave(length, 0.0);
  for (int h = 1; h <= 8; ++h) {
    const double decay = 4.0 + 5.0 * h;  // per second
    for (int i = 0; i < length; ++i) {
      const double t = i / rate;
      wave[i] += std::exp(-decay * t) * std::sin(TWO_PI * h * i / CYCLE) / h;
    }
  }
  // The last few milliseconds fade to nothing, so the sample ends silently.
  constexpr int tail = 256;
  for (int i = 0; i < tail; ++i) wave[length - tail + i] *= 1.0 - static_cast<double>(i + 1) / tail;
  return {"plucked chord", normalise(wave, 0.9), PITCHED_FINETUNE, 30, 0, 0};
}

// A sine whose pitch falls fast from about 165 Hz to 45 Hz.
Instrument kick() {
  constexpr int length = 1800;
  std::vector<double> wave(length);
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / KICK_RATE;
    const double hz = 45.0 + 120.0 * std::exp(-t / 0.025);
    wave[i] = std::exp(-t / 0.09) * std::sin(phase);
    phase += TWO_PI * hz / KICK_RATE;
  }
  return {"kick", normalise(wave, 1.0), 0, 64, 0, 0};
}

// A burst of noise over a short low tone.
Instrument snare() {
  constexpr int length = 3000;
  Noise noise;
  std::vector<double> wave(length);
  double previous = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / SNARE_RATE;
    const double n = noise.next();
    const double bright = n - 0.5 * previous;  // tilted towards the highs
    previous = n;
    wave[i] = 0.8 * std::exp(-t / 0.045) * bright + 0.5 * std::exp(-t / 0.03) * std::sin(TWO_PI * 190.0 * t);
  }
  wave[0] = 0;
  return {"snare", normalise(wave, 1.0), 0, 48, 0, 0};
}

// A very short hiss with the lows taken out.
Instrument hiHat() {
  constexpr int length = 900;
  Noise noise;
  noise.state = 0x9E3779B9u;
  std::vector<double> wave(length);
  double previous = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / SNARE_RATE;
    const double n = noise.next();
    wave[i] = std::exp(-t / 0.012) * (n - previous);
    previous = n;
  }
  wave[0] = 0;
  return {"hi-hat", normalise(wave, 1.0), 0, 64, 0, 0};
}

[[noreturn]] void bad(const std::string& what, const std::string& token) {
  throw std::invalid_argument(what + ": \"" + token + "\"");
}

uint16_t parseNote(const std::string& text) {
  static constexpr int8_t SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') || text[2] < '1' ||
      text[2] > '3')
    bad("not a note", text);
  int semitone = SEMITONE[text[0] - 'A'];
  if (text[1] == '#') {
    if (text[0] == 'B' || text[0] == 'E') bad("no such sharp", text);
    ++semitone;
  }
  return modfile::notePeriod(text[2] - '0', semitone);
}

void putEffect(Cell& cell, uint8_t effect, uint8_t param, const std::string& token) {
  if (cell.hasEffect()) bad("two effects on one row", token);
  cell.effect = effect;
  cell.param = param;
}

// Bars of the accompaniment, 16 rows each.
std::string stabs(const std::string& root, const std::string& arp) {  // half a bar: 3 + 3 + 2
  const std::string s = root + "," + arp;
  return s + ":3 " + s + ":3 " + s + ":2 ";
}
std::string chordBar(const std::string& root, const std::string& arp) { return stabs(root, arp) + stabs(root, arp); }
std::string quarterChords(const std::string& root, const std::string& arp) {
  const std::string s = root + "," + arp + ":4 ";
  return s + s + s + s;
}
std::string bounce(const std::string& low, const std::string& high) {  // half a bar of octave leaps
  return low + ":2' " + high + ":2' " + low + ":2' " + high + ":2' ";
}
std::string bassBar(const std::string& low, const std::string& high) { return bounce(low, high) + bounce(low, high); }
std::string sparseBass(const std::string& low, const std::string& high, const std::string& fifth) {
  return low + ":6 " + low + ":2' " + high + ":4 " + fifth + ":4 ";
}

const std::string MAJOR = "047", MINOR = "037";
const std::string C = chordBar("C-2", MAJOR), AM = chordBar("A-2", MINOR), F = chordBar("F-2", MAJOR),
                  G = chordBar("G-2", MAJOR), EM = chordBar("E-2", MINOR);
const std::string BASS_C = bassBar("C-1", "C-2"), BASS_A = bassBar("A-1", "A-2"), BASS_F = bassBar("F-1", "F-2"),
                  BASS_G = bassBar("G-1", "G-2"), BASS_E = bassBar("E-1", "E-2");

const std::string MAIN_BEAT = "k.H.s.Hhk.k.s.H.", HALF_BEAT = "k...H...s...H...";

// The theme's first three bars, shared by its three tellings.
const std::string THEME_OPENING =
    "G-2:2 C-3:2 E-3:2 G-3:4 E-3:2 G-3:2 A-3:2 "
    "G-3:4 E-3:2 C-3:4 A-2:2 C-3:2 E-3:2 ";
const std::string THEME_THIRD_BAR = "F-3:2 A-3:2 F-3:2 C-3:2 D-3:2 F-3:2 A-3:2 G-3:2 ";

// Depth 1: periods are coarse in the top octave, where a deeper vibrato would
// swing by a semitone.
constexpr uint8_t LEAD_VIBRATO = 0x51, SOFT_VIBRATO = 0x41;

struct PatternText {
  uint8_t leadInstrument;
  std::string lead, chords, bass, drums;
};

Pattern build(const PatternText& text) {
  Pattern p;
  const uint8_t vibrato = text.leadInstrument == SOFT_LEAD ? SOFT_VIBRATO : LEAD_VIBRATO;
  writeLine(p, LEAD, text.leadInstrument, text.lead, vibrato);
  writeLine(p, CHORDS, PLUCK_CHORD, text.chords);
  writeLine(p, BASS, TRIANGLE_BASS, text.bass);
  writeDrums(p, DRUMS, text.drums);
  return p;
}

}  // namespace

Instrument makeInstrument(Slot slot) {
  switch (slot) {
    case PULSE_LEAD: return pulseLead();
    case PLUCK_CHORD: return pluckChord();
    case TRIANGLE_BASS: return triangleBass();
    case KICK: return kick();
    case SNARE: return snare();
    case HI_HAT: return hiHat();
    case SOFT_LEAD: return softLead();
  }
  throw std::invalid_argument("no such instrument slot");
}

void writeLine(Pattern& pattern, int channel, uint8_t instrument, const std::string& line, uint8_t vibrato) {
  std::istringstream in(line);
  std::string token;
  int row = 0;
  while (in >> token) {
    std::string head = token;
    const bool staccato = !head.empty() && head.back() == '\'';
    if (staccato) head.pop_back();
    int rows = 1;
    if (auto colon = head.find(':'); colon != std::string::npos) {
      const std::string count = head.substr(colon + 1);
      if (count.empty() || count.size() > 2 || count.find_first_not_of("0123456789") != std::string::npos)
        bad("bad row count", token);
      rows = std::stoi(count);
      head.resize(colon);
    }
    if (rows < 1 || row + rows > modfile::ROWS) bad("line runs past the pattern's 64 rows at", token);

    if (head == ".") {
      if (staccato) bad("nothing to cut", token);
    } else if (head == "^") {
      if (staccato) bad("nothing to cut", token);
      putEffect(pattern.at(row, channel), modfile::FX_SET_VOLUME, 0, token);
    } else {
      bool hasEffect = false;
      uint8_t effect = 0, param = 0;
      if (auto comma = head.find(','); comma != std::string::npos) {
        const std::string hex = head.substr(comma + 1);
        if (hex.size() != 3 || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
          bad("bad effect", token);
        const unsigned value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
        effect = static_cast<uint8_t>(value >> 8);
        param = static_cast<uint8_t>(value & 0xFF);
        hasEffect = true;
        head.resize(comma);
      }
      Cell& first = pattern.at(row, channel);
      first.period = parseNote(head);
      first.instrument = instrument;
      for (int r = 0; r < rows; ++r) {
        Cell& cell = pattern.at(row + r, channel);
        if (hasEffect)
          putEffect(cell, effect, param, token);
        else if (vibrato != 0 && rows >= 4 && r >= 2)
          putEffect(cell, modfile::FX_VIBRATO, vibrato, token);
      }
      if (staccato) putEffect(pattern.at(row + rows - 1, channel), modfile::FX_EXTENDED, 0xC3, token);
    }
    row += rows;
  }
  if (row != modfile::ROWS) bad("line does not fill the 64 rows, it has " + std::to_string(row), line);
}

void writeDrums(Pattern& pattern, int channel, const std::string& rows) {
  int row = 0;
  for (char c : rows) {
    if (c == '|') continue;
    if (row >= modfile::ROWS) bad("drum line longer than 64 rows", rows);
    Cell& cell = pattern.at(row, channel);
    switch (c) {
      case 'k': cell = {modfile::notePeriod(2, 0), KICK, 0, 0}; break;
      case 's': cell = {modfile::notePeriod(3, 0), SNARE, 0, 0}; break;
      case 'h': cell = {modfile::notePeriod(3, 0), HI_HAT, modfile::FX_SET_VOLUME, 14}; break;
      case 'H': cell = {modfile::notePeriod(3, 0), HI_HAT, modfile::FX_SET_VOLUME, 30}; break;
      case '.': break;
      default: bad("not a drum", std::string(1, c));
    }
    ++row;
  }
  if (row != modfile::ROWS) bad("drum line does not fill the 64 rows", rows);
}

Module makeTune() {
  Module m;
  m.title = "quorblexia";
  for (Slot s : {PULSE_LEAD, PLUCK_CHORD, TRIANGLE_BASS, KICK, SNARE, HI_HAT, SOFT_LEAD})
    m.instruments.push_back(makeInstrument(s));

  const std::vector<PatternText> patterns = {
      // 0 intro: the band without the melody, which comes in with a run down
      // to the theme's first note. Its first row also silences whatever the
      // lead held when the song came round.
      {PULSE_LEAD, "^:56 D-3:2 C-3:2 B-2:2 A-2:2", C + AM + F + G, BASS_C + BASS_A + BASS_F + BASS_G,
       "k...k...k...k...|k.H.k.H.k.H.k.H.|k.H.k.H.k.H.k.H.|k.H.s.H.k.H.ssss"},
      // 1 A: the theme.
      {PULSE_LEAD, THEME_OPENING + THEME_THIRD_BAR + "G-3:6 F-3:2 D-3:6 ^:2", C + AM + F + G,
       BASS_C + BASS_A + BASS_F + BASS_G, MAIN_BEAT + MAIN_BEAT + MAIN_BEAT + "k.H.s.Hhk.k.s.ss"},
      // 2 A again, reaching higher and coming home to C.
      {PULSE_LEAD,
       "G-2:2 C-3:2 E-3:2 G-3:4 E-3:2 G-3:2 A-3:2 "
       "B-3:4 A-3:2 E-3:4 C-3:2 E-3:2 A-3:2 "
       "A-3:4 G-3:2 F-3:2 G-3:4 F-3:2 D-3:2 "
       "E-3:6 D-3:2 C-3:6 ^:2",
       C + AM + stabs("F-2", MAJOR) + stabs("G-2", MAJOR) + C,
       BASS_C + BASS_A + bounce("F-1", "F-2") + bounce("G-1", "G-2") + BASS_C,
       MAIN_BEAT + MAIN_BEAT + MAIN_BEAT + MAIN_BEAT},
      // 3 B: the answer, in dotted eighths.
      {PULSE_LEAD,
       "C-3:3 C-3:3 F-3:2 A-3:4 G-3:2 F-3:2 "
       "B-2:3 B-2:3 D-3:2 G-3:4 F-3:2 D-3:2 "
       "B-2:3 B-2:3 E-3:2 G-3:4 B-3:2 G-3:2 "
       "A-3:6 G-3:2 E-3:4 C-3:2 E-3:2",
       F + G + EM + AM, BASS_F + BASS_G + BASS_E + BASS_A, MAIN_BEAT + MAIN_BEAT + MAIN_BEAT + "k.H.s.H.k.k.s.ss"},
      // 4 B again, turning to the dominant for the bridge.
      {PULSE_LEAD,
       "C-3:3 C-3:3 F-3:2 A-3:4 G-3:2 F-3:2 "
       "B-2:3 B-2:3 D-3:2 G-3:4 A-3:2 B-3:2 "
       "A-3:4 G-3:2 E-3:2 A-3:4 F-3:2 C-3:2 "
       "D-3:6 E-3:2 D-3:2 C-3:2 B-2:4",
       F + G + stabs("C-2", MAJOR) + stabs("F-2", MAJOR) + G,
       BASS_F + BASS_G + bounce("C-1", "C-2") + bounce("F-1", "F-2") + BASS_G,
       MAIN_BEAT + MAIN_BEAT + MAIN_BEAT + "k.H.s.H.s.s.ssss"},
      // 5 bridge: long notes on the soft lead, chords on the beat, half-time drums.
      {SOFT_LEAD, "E-3:8 A-3:4 G-3:4 F-3:8 E-3:4 C-3:4 E-3:8 G-3:4 E-3:4 D-3:12 B-2:4",
       quarterChords("A-2", MINOR) + quarterChords("F-2", MAJOR) + quarterChords("C-2", MAJOR) +
           quarterChords("G-2", MAJOR),
       sparseBass("A-1", "A-2", "E-2") + sparseBass("F-1", "F-2", "C-2") + sparseBass("C-1", "C-2", "G-1") +
           sparseBass("G-1", "G-2", "D-2"),
       HALF_BEAT + HALF_BEAT + HALF_BEAT + "k...H...s.H.s.H."},
      // 6 bridge again, building up with a snare roll into the theme.
      {SOFT_LEAD, "C-3:4 E-3:4 A-3:8 A-3:4 G-3:4 F-3:8 F-3:4 E-3:4 D-3:4 F-3:4 G-3:8 F-3:2 E-3:2 D-3:2 B-2:2",
       quarterChords("A-2", MINOR) + quarterChords("F-2", MAJOR) + chordBar("D-2", MINOR) + G,
       sparseBass("A-1", "A-2", "E-2") + sparseBass("F-1", "F-2", "C-2") + bassBar("D-1", "D-2") + BASS_G,
       HALF_BEAT + HALF_BEAT + MAIN_BEAT + "s.s.s.s.ssssssss"},
      // 7 the theme's last turn: it stays on G and falls back into the intro.
      {PULSE_LEAD, THEME_OPENING + THEME_THIRD_BAR + "G-3:4 F-3:2 D-3:2 B-2:4 G-2:4", C + AM + F + G,
       BASS_C + BASS_A + BASS_F + BASS_G, MAIN_BEAT + MAIN_BEAT + MAIN_BEAT + "k.H.s.H.s.s.ssss"},
  };
  for (const PatternText& text : patterns) m.patterns.push_back(build(text));

  // Six ticks a row at 150 beats a minute: a row is a tenth of a second. Set
  // on the intro's first row, so every time round the song starts at its pace.
  Pattern& intro = m.patterns.front();
  putEffect(intro.at(0, BASS), modfile::FX_SPEED, 6, "speed");
  putEffect(intro.at(0, DRUMS), modfile::FX_SPEED, 150, "tempo");

  m.order = {0, 1, 2, 3, 4, 5, 6, 1, 7};
  return m;
}

}  // namespace tune
