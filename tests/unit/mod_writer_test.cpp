// The module writer of tools/make_mod and the tune it writes: the bytes read
// back field by field, and the modules played by two independent players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

#if __has_include(<xmp.h>)
#include <xmp.h>
// The header decides whether the libxmp test is built; whether the library is there is found out
// when it runs.
#define HAVE_XMP_HEADER 1
#endif

#include "../../tools/make_mod/mod_writer.h"

namespace {

using modfile::Instrument;
using modfile::Module;
using modfile::Pattern;

// Module files keep words with the high byte first. at() throws past the end, so a short file
// fails the test instead of reading beyond the vector.
uint16_t be16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector and no error, so callers check the size
  // before they index.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One cycle of a square wave, 32 samples, looped.
Instrument squareLoop() {
  Instrument in;
  in.name = "square";
  // Sixteen samples up and sixteen down give one rising zero crossing per cycle, which the pitch
  // test counts. Lengths here are in bytes; the writer stores them in words, so 32 becomes 16.
  for (int i = 0; i < 32; ++i) in.data.push_back(i < 16 ? 100 : -100);
  in.volume = 64;
  in.loopLength = 32;
  return in;
}

// A module of seventeen instruments (so slot 17 needs both nibbles), two
// patterns played in the order 1, 0, 1.
Module fixture() {
  Module m;
  m.title = "fixture";
  m.instruments.push_back(squareLoop());
  for (int i = 2; i <= 17; ++i) {
    Instrument in;
    in.name = "slot " + std::to_string(i);
    // The last two bytes hold the slot number and its negative, so a sample written to the wrong
    // place shows. The two zeros in front are the word that a one-word "no loop" points at, which
    // makes it silent.
    in.data = {0, 0, static_cast<int8_t>(i), static_cast<int8_t>(-i)};
    in.finetune = -1;
    in.volume = 20;
    m.instruments.push_back(in);
  }
  m.patterns.resize(2);
  m.patterns[1].at(0, 0) = {modfile::notePeriod(2, 9), 1, modfile::FX_SPEED, 6};  // A-2, speed 6
  m.patterns[1].at(5, 3) = {modfile::notePeriod(3, 11), 17, modfile::FX_SET_VOLUME, 0x20};
  m.order = {1, 0, 1};
  return m;
}

TEST(ModWriter, HeaderPatternsAndSamplesReadBackAsWritten) {
  const std::vector<uint8_t> b = modfile::writeModule(fixture());
  const std::size_t sampleBytes = 32 + 16 * 4;
  // Header, patterns and samples add up to 1084 + 2048 + 96 = 3228 bytes. This has to be an
  // ASSERT: the reads below index the vector without a bounds check.
  ASSERT_EQ(b.size(), 1084u + 2 * 1024u + sampleBytes);

  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 7), "fixture");
  for (std::size_t i = 7; i < 20; ++i) EXPECT_EQ(b[i], 0) << "title padding at " << i;

  // Slot 1: the square, 16 words, looped whole.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20]), 6), "square");
  // Each instrument takes 30 bytes from offset 20: the name in 22, then the length word at 22,
  // finetune at 24, volume at 25, loop start at 26 and loop length at 28. Lengths and loop values
  // are in words.
  EXPECT_EQ(be16(b, 20 + 22), 16);
  EXPECT_EQ(b[20 + 24], 0);
  EXPECT_EQ(b[20 + 25], 64);
  EXPECT_EQ(be16(b, 20 + 26), 0);
  EXPECT_EQ(be16(b, 20 + 28), 16);
  // Slot 17: two words, finetune -1 as the nibble 0xF, no loop (length 1).
  const std::size_t s17 = 20 + 30 * 16;
  EXPECT_EQ(be16(b, s17 + 22), 2);
  EXPECT_EQ(b[s17 + 24], 0x0F);
  EXPECT_EQ(b[s17 + 25], 20);
  EXPECT_EQ(be16(b, s17 + 28), 1);
  // Unused slots: no sample, and still "no loop".
  for (std::size_t slot = 17; slot < 31; ++slot) {
    EXPECT_EQ(be16(b, 20 + 30 * slot + 22), 0);
    EXPECT_EQ(be16(b, 20 + 30 * slot + 28), 1);
  }

  EXPECT_EQ(b[950], 3);
  EXPECT_EQ(b[951], 127);
  EXPECT_EQ(b[952], 1);
  EXPECT_EQ(b[953], 0);
  EXPECT_EQ(b[954], 1);
  // A reader takes the number of patterns from the highest entry in the order table, so the slots
  // after the song must not hold stray values.
  for (std::size_t i = 955; i < 1080; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1080]), 4), "M.K.");

  // Pattern 1, row 0, channel 0: A-2 is period 254 = 0x0FE, instrument 1, F06.
  const std::size_t p1 = 1084 + 1024;
  // A cell packs the instrument's high nibble with the top of the period, then the period's low
  // byte, then the instrument's low nibble with the effect, then the parameter. So 0x1F is
  // instrument 1 with effect F.
  EXPECT_EQ(b[p1 + 0], 0x00);
  EXPECT_EQ(b[p1 + 1], 0xFE);
  EXPECT_EQ(b[p1 + 2], 0x1F);
  EXPECT_EQ(b[p1 + 3], 0x06);
  // Row 5, channel 3: B-3 (113 = 0x071) with instrument 17 split over two nibbles, C20.
  const std::size_t cell = p1 + (5 * 4 + 3) * 4;
  // Instrument 17 is 0x11: one 1 sits above the period's 0 in the first byte, the other above
  // effect C in the third.
  EXPECT_EQ(b[cell + 0], 0x10);
  EXPECT_EQ(b[cell + 1], 0x71);
  EXPECT_EQ(b[cell + 2], 0x1C);
  EXPECT_EQ(b[cell + 3], 0x20);

  // The samples follow the patterns, slot by slot.
  const std::size_t samples = 1084 + 2 * 1024;
  EXPECT_EQ(static_cast<int8_t>(b[samples]), 100);
  EXPECT_EQ(static_cast<int8_t>(b[samples + 16]), -100);
  // Slot 17 comes after the 32 bytes of the square and the fifteen four-byte samples of slots 2 to
  // 16; its number is the third byte.
  EXPECT_EQ(static_cast<int8_t>(b[samples + 32 + 15 * 4 + 2]), 17);
  EXPECT_EQ(static_cast<int8_t>(b[samples + 32 + 15 * 4 + 3]), -17);
}

TEST(ModWriter, RefusesWhatAPlayerWouldReadDifferently) {
  // Each entry breaks one rule of a module that is otherwise good. 131072 bytes are 65536 words,
  // one more than a 16-bit length holds. A two-byte loop would be stored as 1, which means no
  // loop. With the order {0} a reader would count one pattern and take the second one for sample
  // data.
  const std::vector<std::pair<const char*, std::function<void(Module&)>>> cases = {
      {"odd sample length", [](Module& m) { m.instruments[1].data.push_back(0); }},
      {"sample too long", [](Module& m) { m.instruments[1].data.assign(131072, 0); }},
      {"loop past the end", [](Module& m) { m.instruments[0].loopStart = 2; }},
      {"one-word loop", [](Module& m) { m.instruments[1].loopLength = 2; }},
      {"odd loop start", [](Module& m) { m.instruments[0].loopStart = 1, m.instruments[0].loopLength = 30; }},
      {"finetune 8", [](Module& m) { m.instruments[1].finetune = 8; }},
      {"volume 65", [](Module& m) { m.instruments[1].volume = 65; }},
      {"name of 23", [](Module& m) { m.instruments[1].name = std::string(23, 'n'); }},
      {"title of 21", [](Module& m) { m.title = std::string(21, 't'); }},
      {"32 instruments", [](Module& m) { m.instruments.resize(32, m.instruments[1]); }},
      {"empty order", [](Module& m) { m.order.clear(); }},
      {"129 positions", [](Module& m) { m.order.assign(129, 0); }},
      {"missing pattern", [](Module& m) { m.order.push_back(2); }},
      {"last pattern never played", [](Module& m) { m.order = {0}; }},
      {"note with instrument 18", [](Module& m) { m.patterns[0].at(1, 1).instrument = 18; }},
      {"effect above F", [](Module& m) { m.patterns[0].at(1, 1).effect = 0x10; }},
  };
  // The unspoilt fixture has to be accepted, or the refusals below would prove nothing about the
  // single change.
  EXPECT_NO_THROW(modfile::writeModule(fixture()));
  for (const auto& [what, spoil] : cases) {
    Module m = fixture();
    spoil(m);
    EXPECT_THROW(modfile::writeModule(m), std::invalid_argument) << what;
  }
  EXPECT_THROW(modfile::notePeriod(4, 0), std::invalid_argument);
  EXPECT_THROW(modfile::notePeriod(1, 12), std::invalid_argument);
}

// Mono samples of a module rendered by libopenmpt at 48 kHz.
std::vector<float> renderOpenMpt(openmpt::module& mod, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * 48000));
  std::size_t got = 0;
  // read() may give fewer samples than asked for, and gives 0 when the song has ended. The result
  // is then cut to what was rendered, so callers must check its size.
  while (got < out.size()) {
    std::size_t n = mod.read(48000, std::min<std::size_t>(4800, out.size() - got), out.data() + got);
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

double rmsDb(const float* s, std::size_t n) {
  double e = 0;
  for (std::size_t i = 0; i < n; ++i) e += static_cast<double>(s[i]) * s[i];
  // Ten times the logarithm of the mean square is the RMS level in dB. The 1e-30 keeps pure
  // silence at -300 dB instead of the logarithm of zero. n must not be 0.
  return 10 * std::log10(e / static_cast<double>(n) + 1e-30);
}

TEST(ModWriter, LibopenmptPlaysTheNoteAtItsAmigaPitch) {
  const std::vector<uint8_t> bytes = modfile::writeModule(fixture());
  openmpt::module mod(bytes);
  EXPECT_EQ(mod.get_metadata("type"), "mod");
  EXPECT_EQ(mod.get_num_channels(), 4);
  EXPECT_EQ(mod.get_num_orders(), 3);
  EXPECT_EQ(mod.get_num_patterns(), 2);
  EXPECT_EQ(mod.get_metadata("title"), "fixture");

  // A-2, period 254, through a 32-sample cycle: 3546894.6 / 254 / 32 Hz.
  std::vector<float> s = renderOpenMpt(mod, 1.0);
  ASSERT_GE(s.size(), 48000u);
  int crossings = 0;
  // The first 1200 samples, 25 ms, are left out to pass the start of the note. The other 46800
  // last 0.975 s, so about 425 crossings are expected at 436.4 Hz. One crossing more or less
  // shifts the result by about 1 Hz, well inside the 1 % allowed.
  for (std::size_t i = 1200; i < 48000; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  const double hz = crossings / ((48000.0 - 1200) / 48000);
  EXPECT_NEAR(hz, 3546894.6 / 254 / 32, 436.4 * 0.01);
}

const std::filesystem::path TUNE = std::filesystem::path(QUORBLEX_DATA_DIR) / "quorblex.mod";

TEST(Tune, IsAStandardFourChannelModule) {
  const std::vector<uint8_t> b = readBytes(TUNE);
  ASSERT_GT(b.size(), 1084u) << TUNE;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1080]), 4), "M.K.");
  const int songLength = b[950];
  EXPECT_GE(songLength, 1);
  EXPECT_EQ(b[951], 127);
  int highest = 0;
  // The whole table is searched for the highest pattern, not only the song's part, because the
  // file size below depends on it.
  for (int i = 0; i < 128; ++i) {
    if (i >= songLength) {
      EXPECT_EQ(b[952 + i], 0) << "order slot " << i << " after the song";
    }
    highest = std::max<int>(highest, b[952 + i]);
  }
  std::size_t sampleBytes = 0;
  for (int slot = 0; slot < 31; ++slot) {
    const std::size_t at = 20 + 30 * slot;
    const std::size_t length = 2u * be16(b, at + 22);
    const std::size_t loopStart = 2u * be16(b, at + 26), loopLength = 2u * be16(b, at + 28);
    EXPECT_LE(b[at + 25], 64) << "volume of slot " << slot + 1;
    EXPECT_GE(loopLength, 2u);
    // A loop of one word, two bytes, means no loop, so only longer ones have to fit inside the
    // sample.
    if (loopLength > 2) {
      EXPECT_LE(loopStart + loopLength, length) << "loop of slot " << slot + 1;
    }
    sampleBytes += length;
  }
  // Exactly the patterns the order table reaches, then the samples, and nothing else.
  EXPECT_EQ(b.size(), 1084u + (highest + 1u) * 1024u + sampleBytes);

  openmpt::module mod(b);
  EXPECT_EQ(mod.get_metadata("type"), "mod");
  EXPECT_EQ(mod.get_num_channels(), 4);
  EXPECT_EQ(mod.get_num_orders(), songLength);
  EXPECT_EQ(mod.get_num_patterns(), highest + 1);
  EXPECT_EQ(mod.get_metadata("warnings"), "");
  // About a minute of music.
  EXPECT_GT(mod.get_duration_seconds(), 45.0);
  EXPECT_LT(mod.get_duration_seconds(), 90.0);
}

// Plays the tune round its loop point and checks that it is never silent or
// clipped, the join included. With QUORBLEX_TUNE_WAV=FILE the rendering is
// also written there, to be listened to.
TEST(Tune, PlaysLoudAndUnbrokenRoundTheLoop) {
  const std::vector<uint8_t> b = readBytes(TUNE);
  ASSERT_FALSE(b.empty()) << TUNE;
  openmpt::module mod(b);
  // -1 repeats the song without end. Without it the rendering would stop at the song's end, and
  // the size check below would fail for want of the 8 s past the join.
  mod.set_repeat_count(-1);
  const double length = mod.get_duration_seconds();
  const std::vector<float> s = renderOpenMpt(mod, length + 8.0);
  ASSERT_EQ(s.size(), static_cast<std::size_t>((length + 8.0) * 48000));

  if (const char* wav = std::getenv("QUORBLEX_TUNE_WAV"); wav && *wav) {
    std::ofstream out(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows its first 8 bytes: 36 of header plus two bytes per sample.
    // The format is then PCM, one channel, 48000 samples and 96000 bytes a second, two bytes a
    // frame, 16 bits.
    out.write("RIFF", 4), u32(36 + 2 * static_cast<uint32_t>(s.size())), out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(48000), u32(96000), u16(2), u16(16);
    out.write("data", 4), u32(2 * static_cast<uint32_t>(s.size()));
    // Clamping comes before scaling, so a value past full scale becomes 32767 or -32767 and does
    // not wrap in the 16-bit cast.
    for (float v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  }

  // Quarter-second windows: none falls silent, the seam at `length` included.
  const std::size_t window = 12000;
  double loudest = -300, quietest = 0;
  // Windows are 12000 samples, 0.25 s, and do not overlap; a shorter rest at the end is not
  // measured.
  for (std::size_t at = 0; at + window <= s.size(); at += window) {
    const double db = rmsDb(&s[at], window);
    loudest = std::max(loudest, db);
    quietest = std::min(quietest, db);
    EXPECT_GT(db, -32.0) << "quiet at " << at / 48000.0 << " s (the song is " << length << " s)";
  }
  EXPECT_LT(loudest, -6.0);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  EXPECT_LT(peak, 0.95f);
  EXPECT_GT(peak, 0.2f);
}

TEST(Tune, MakeModWritesTheSameBytesEveryTime) {
  const std::filesystem::path out = testTempPath("make_mod_again.mod");
  // Both paths are quoted for the shell, so that a blank in a folder name does not split them.
  const std::string command = "\"" + std::string(QUORBLEX_TOOLS_DIR) + "/make_mod\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(readBytes(out), readBytes(TUNE));
  std::filesystem::remove(out);
}

#ifdef HAVE_XMP_HEADER
// libxmp, a second player written apart from libopenmpt, reached at run time
// so that the test binary needs no link to it.
struct Xmp {
  // dlopen gives null when the library is not installed, and the test then skips. The handle is
  // closed with the object, so pointers from get() must not be used after it.
  void* lib = dlopen("libxmp.so.4", RTLD_NOW | RTLD_LOCAL);
  ~Xmp() {
    if (lib) dlclose(lib);
  }
  template <typename F>
  F* get(const char* name) {
    // The caller passes the function's type from the header, so calls are checked by the compiler.
    // A name that is not found gives null.
    return reinterpret_cast<F*>(dlsym(lib, name));
  }
};

TEST(Tune, LibxmpPlaysItAsAFourChannelModuleOfTheSameLength) {
  Xmp xmp;
  // The skip has to come before the lookups: with a null handle dlsym would search the whole
  // program instead of this library.
  if (!xmp.lib) GTEST_SKIP() << "libxmp.so.4 is not installed";
  auto create = xmp.get<decltype(xmp_create_context)>("xmp_create_context");
  auto load = xmp.get<decltype(xmp_load_module_from_memory)>("xmp_load_module_from_memory");
  auto info = xmp.get<decltype(xmp_get_module_info)>("xmp_get_module_info");
  auto start = xmp.get<decltype(xmp_start_player)>("xmp_start_player");
  auto play = xmp.get<decltype(xmp_play_buffer)>("xmp_play_buffer");
  auto frame = xmp.get<decltype(xmp_get_frame_info)>("xmp_get_frame_info");
  auto end = xmp.get<decltype(xmp_end_player)>("xmp_end_player");
  auto release = xmp.get<decltype(xmp_release_module)>("xmp_release_module");
  auto destroy = xmp.get<decltype(xmp_free_context)>("xmp_free_context");
  ASSERT_TRUE(create && load && info && start && play && frame && end && release && destroy);

  std::vector<uint8_t> b = readBytes(TUNE);
  ASSERT_FALSE(b.empty());
  xmp_context ctx = create();
  ASSERT_EQ(load(ctx, b.data(), static_cast<long>(b.size())), 0);
  xmp_module_info mi;
  info(ctx, &mi);
  EXPECT_EQ(mi.mod->chn, 4);
  EXPECT_EQ(mi.mod->len, b[950]);
  EXPECT_NE(std::string(mi.mod->type).find("M.K."), std::string::npos) << mi.mod->type;

  ASSERT_EQ(start(ctx, 48000, XMP_FORMAT_MONO), 0);
  std::vector<int16_t> pcm(48000 * 10);
  // The size is in bytes, two per sample, so this fills 10 s of mono sound. The last 0 sets no
  // limit on loops.
  ASSERT_EQ(play(ctx, pcm.data(), static_cast<int>(pcm.size() * 2), 0), 0);
  xmp_frame_info fi;
  frame(ctx, &fi);
  double e = 0;
  for (int16_t v : pcm) e += (v / 32768.0) * (v / 32768.0);
  EXPECT_GT(10 * std::log10(e / static_cast<double>(pcm.size()) + 1e-30), -32.0);

  openmpt::module mod(b);
  // libxmp gives the total time in ms, libopenmpt in seconds; the two players may differ by half a
  // second.
  EXPECT_NEAR(fi.total_time / 1000.0, mod.get_duration_seconds(), 0.5);
  // Taken down in the reverse order of setting up: the player, then the module it plays, then the
  // context that holds both.
  end(ctx);
  release(ctx);
  destroy(ctx);
}
#endif

}  // namespace
