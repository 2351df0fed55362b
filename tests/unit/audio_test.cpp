// The audio stream, heard through its capture file: the speaker's square
// wave (clean spectrum, exact timing, no DC) and the music module's calls.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/audio/speaker_wave.h"
#include "temp_dir.h"

namespace {

namespace audio = host::audio;
using host::Nanos;

constexpr Nanos MS = 1000000;

std::string capturePath(const std::string& name) { return testTempPath("audio_" + name + ".wav").string(); }

// Reads a 16-bit mono 48 kHz WAV as written by the stream.
std::vector<int16_t> readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u) << path;
  if (bytes.size() < 44) return {};
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) | static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
  return samples;
}

// Plays the speaker changes (time, Hz) into a capture that ends at end.
std::vector<int16_t> renderTones(const std::vector<std::pair<Nanos, uint16_t>>& changes, Nanos end) {
  audio::close(0);  // whatever an earlier test left
  const std::string path = capturePath("tones");
  audio::captureTo(path);
  audio::open(false);
  for (auto [t, hz] : changes) {
    audio::renderUntil(t);
    audio::tone(t, hz);
  }
  audio::close(end);
  return readWav(path);
}

using Complex = std::complex<double>;

TEST(AudioSpeaker, BuiltInStepTableIsTheDesignedOne) {
  const std::vector<float> designed = audio::designSpeakerSteps();
  ASSERT_EQ(designed.size(), static_cast<size_t>(audio::STEP_TABLE + 1));
  for (size_t i = 0; i < designed.size(); ++i)
    ASSERT_EQ(std::memcmp(&designed[i], &audio::SPEAKER_STEPS[i], sizeof(float)), 0)
        << "value " << i << ": designed " << designed[i] << ", built in " << audio::SPEAKER_STEPS[i];
}

TEST(AudioSpeaker, SquareWaveHasNoEnergyOffItsHarmonics) {
  constexpr double HZ = 2801.0;
  constexpr size_t N = 65536;
  constexpr size_t SKIP = 24000;  // the DC blocker settles first
  auto samples = renderTones({{0, 2801}}, 2000 * MS);
  ASSERT_GE(samples.size(), SKIP + N);

  // A 4-term Blackman-Harris window keeps leakage below -92 dB.
  std::vector<Complex> spectrum(N);
  for (size_t i = 0; i < N; ++i) {
    const double x = 2.0 * M_PI * static_cast<double>(i) / N;
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    spectrum[i] = w * samples[SKIP + i];
  }
  audio::fft(spectrum, false);

  double whole = 0.0, off = 0.0;
  for (size_t bin = 0; bin <= N / 2; ++bin) {
    const double power = std::norm(spectrum[bin]);
    whole += power;
    const double hz = static_cast<double>(bin) * 48000.0 / N;
    const double nearest = std::round(hz / HZ);
    // Within the window's main lobe (4 bins) and a little of a harmonic.
    const bool harmonic = nearest >= 1 && std::fabs(hz - nearest * HZ) <= 6.0 * 48000.0 / N;
    if (!harmonic) off += power;
  }
  const double db = 10.0 * std::log10(off / whole);
  EXPECT_LE(db, -80.0);
  std::printf("off-harmonic energy %.1f dB\n", db);
}

// Where a change lands: the sample floor(t * 48000 / 1e9), whatever the
// fraction, and not a sample sooner or later.
TEST(AudioSpeaker, ChangeLandsOnItsExactSample) {
  const auto reference = renderTones({{0, 1000}}, 30 * MS);
  struct Case {
    Nanos t;
    size_t sample;
  };
  const Case cases[] = {
      {10 * MS, 480},          // 10 ms is 480 samples
      {10 * MS + 20833, 480},  // 480.99998 samples
      {10 * MS + 20834, 481},  // 481.00003 samples
      {12345678, 592},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const auto shifted = renderTones({{c.t, 1000}}, c.t + 30 * MS);
    ASSERT_GE(shifted.size(), c.sample + 1000);
    for (size_t i = 0; i < c.sample; ++i) ASSERT_EQ(shifted[i], 0) << "sound before the change at " << i;
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(shifted[c.sample + i], reference[i]) << i;
  }
}

TEST(AudioSpeaker, ToneOffEndsTheSoundAtItsSample) {
  const auto on = renderTones({{0, 700}}, 40 * MS);
  const auto onOff = renderTones({{0, 700}, {10 * MS, 0}}, 40 * MS);
  ASSERT_EQ(on.size(), onOff.size());
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(on[i], onOff[i]) << i;
  // Once the last edge has settled only the DC blocker's tail remains: no
  // more wave, just a fading return to rest.
  for (size_t i = 600; i + 1 < onOff.size(); ++i)
    ASSERT_LE(std::abs(int{onOff[i + 1]}), std::abs(int{onOff[i]}) + 1) << i;
  EXPECT_LT(std::abs(int{onOff.back()}), 300);
}

TEST(AudioSpeaker, DcBlockerCentresTheWave) {
  // The cone swings between rest and pushed; what is heard swings around 0.
  const auto samples = renderTones({{0, 440}}, 1000 * MS);
  ASSERT_EQ(samples.size(), 48000u);
  double sum = 0.0;
  int peak = 0;
  for (size_t i = 24000; i < 48000; ++i) {
    sum += samples[i];
    peak = std::max(peak, std::abs(int{samples[i]}));
  }
  const double mean = sum / 24000.0;
  EXPECT_GT(peak, 6000);  // about a quarter of full scale
  EXPECT_LT(std::fabs(mean), 0.01 * peak);
}

TEST(AudioSpeaker, VeryHighAndLowTonesStayInRange) {
  // Far above the band the edges crowd into every sample; nothing breaks.
  for (uint16_t hz : {uint16_t{19}, uint16_t{23999}, uint16_t{65535}}) {
    SCOPED_TRACE(hz);
    const auto samples = renderTones({{0, hz}, {200 * MS, 0}}, 300 * MS);
    ASSERT_EQ(samples.size(), 14400u);
    for (int16_t v : samples) ASSERT_LE(std::abs(int{v}), 32000);
  }
}

TEST(AudioMusic, MissingFileOrNotAModuleDoesNotPlay) {
  audio::close(0);
  audio::open(false);
  EXPECT_NE(audio::musicStart(0, capturePath("no_such_module")), 0);
  EXPECT_FALSE(audio::musicPlaying());

  const std::string text = capturePath("not_a_module.mod");
  {
    std::ofstream out(text);
    out << "This is a text file, not a module.\n";
  }
  EXPECT_NE(audio::musicStart(0, text), 0);
  EXPECT_FALSE(audio::musicPlaying());
  // Harmless with nothing playing.
  const uint8_t volumes[4] = {0, 0, 0, 0};
  audio::musicVolumes(0, volumes);
  audio::musicStop(0);
  audio::close(0);
}

TEST(AudioMusic, ModulePlaysLoopsAndFollowsItsVolumes) {
  const std::string module = std::string(QUORBLEX_DATA_DIR) + "/quorblex.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no " << module;
  audio::close(0);
  const std::string path = capturePath("music");
  audio::captureTo(path);
  audio::open(false);
  ASSERT_EQ(audio::musicStart(100 * MS, module), 0);
  EXPECT_TRUE(audio::musicPlaying());
  audio::renderUntil(2000 * MS);
  const uint8_t silent[4] = {0, 0, 0, 0};
  audio::musicVolumes(2000 * MS, silent);
  audio::renderUntil(2500 * MS);
  audio::musicStop(2500 * MS);
  EXPECT_FALSE(audio::musicPlaying());
  audio::close(3000 * MS);

  const auto samples = readWav(path);
  ASSERT_EQ(samples.size(), 144000u);
  auto loudest = [&](size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
  };
  EXPECT_EQ(loudest(0, 4800), 0);               // nothing before it starts
  EXPECT_GT(loudest(4800, 96000), 1000);        // the tune
  EXPECT_LT(loudest(96000 + 960, 120000), 50);  // all channels at 0, 20 ms on
  EXPECT_EQ(loudest(120000 + 960, 144000), 0);  // stopped
}

}  // namespace
