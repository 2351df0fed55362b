// The sound device in front of the audio stream: none that opens, and one
// that goes and is replaced.
#include "host/window/sound_device.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/audio_stream.h"

namespace {

namespace audio = host::audio;
namespace sound_device = host::sound_device;
using host::Nanos;

constexpr Nanos MS = 1000000;

TEST(AudioMusic, NoSoundDeviceMeansNoMusicAndNoFailure) {
  // The window machine asks for a device; when none opens, the game runs
  // silently and the music reports that it cannot play.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  audio::close(0);
  sound_device::open();
  EXPECT_EQ(audio::musicStart(0, std::string(QUORBLEX_DATA_DIR) + "/quorblex.mod"), 4);
  EXPECT_FALSE(audio::musicPlaying());
  audio::tone(0, 440);  // the speaker is simply silent
  sound_device::close(0);
  unsetenv("SDL_AUDIODRIVER");
}

Nanos fakeNow = 0;
Nanos fakeClock() { return fakeNow; }

// SDL's dummy sound device in front of a stream on the fake clock, for the
// length of a test.
struct DummyDevice {
  DummyDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::close(0);
    fakeNow = 0;
    audio::setClock(fakeClock);
    sound_device::open();
    id = sound_device::inUse();
  }
  ~DummyDevice() {
    sound_device::close(fakeNow);
    audio::setClock(nullptr);
    unsetenv("SDL_AUDIODRIVER");
  }
  uint32_t id = 0;
};

TEST(AudioMusic, ADeviceThatGoesIsReplacedAndTheMusicKeepsItsTime) {
  const std::string module = std::string(QUORBLEX_DATA_DIR) + "/quorblex.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no " << module;
  DummyDevice device;
  const uint32_t first = device.id;
  ASSERT_NE(first, 0u);
  ASSERT_EQ(audio::musicStart(0, module), 0);
  sound_device::lost(first + 1000);  // another device's going changes nothing
  EXPECT_EQ(sound_device::inUse(), first);
  sound_device::lost(first);
  EXPECT_EQ(sound_device::inUse(), 0u) << "the game goes on silently";
  fakeNow = 3000 * MS;
  audio::tone(fakeNow, 440);
  // Less the device's latency, by which the start was stamped late.
  EXPECT_NEAR(audio::musicSeconds(), 3.0, 0.3) << "the tune went on meanwhile";
  sound_device::appeared();
  EXPECT_NE(sound_device::inUse(), 0u) << "the next device is taken";
  EXPECT_TRUE(audio::musicPlaying());
}

// The stream as a device pulls it, 512 samples a buffer, the clock moving a
// buffer's time between two pulls.
struct PulledStream {
  static constexpr int BUFFER = 512;
  static constexpr Nanos BUFFER_TIME = BUFFER * 1000000000LL / audio::SAMPLE_RATE;
  std::vector<float> heard;

  PulledStream() {
    audio::close(0);
    fakeNow = 0;
    audio::setClock(fakeClock);
    audio::open(true);
    audio::deviceAttached(BUFFER);
    audio::deviceSettled(true);
  }
  ~PulledStream() {
    audio::close(fakeNow);
    audio::setClock(nullptr);
  }
  void pull(int buffers) {
    for (int i = 0; i < buffers; ++i) {
      float out[BUFFER];
      audio::pull(out, BUFFER);
      heard.insert(heard.end(), out, out + BUFFER);
      fakeNow += BUFFER_TIME;
    }
  }
  // The first sample not zero from sample `from` on, or -1.
  long firstSound(size_t from) const {
    for (size_t i = from; i < heard.size(); ++i)
      if (heard[i] != 0.0f) return static_cast<long>(i);
    return -1;
  }
};

// How many times SDL's playback threads of this process have slept and
// woken, from /proc: a device that plays silence wakes every buffer.
long audioThreadWakeUps() {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name.rfind("SDLAudioP", 0) != 0) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
  }
  return total;
}

bool woken = false;
void noteWake() { woken = true; }

// A device that rests through a silence is woken by the next tone, which
// starts on the sample it was stamped with when the device pulls again at
// once, and with its first sample when the device comes back late: either
// way its wave is the one a device that never rested plays.
TEST(AudioDevice, RestingBetweenTonesKeepsEachOnsetOnItsSample) {
  constexpr int64_t LATENCY = 512 + 960;  // the device's buffer and the margin, in samples
  struct Heard {
    std::vector<float> wave;  // from the tone's first sound on
    int64_t sound = 0;        // where that is, counted from its stamp's sample
  };
  // The device pulls from the start; a second tone comes after a silence,
  // through which the device rests or not, and it pulls again that long
  // after the tone.
  auto play = [](bool rest, Nanos comesBackAfter) {
    PulledStream s;
    s.pull(10);
    audio::tone(fakeNow, 440);
    s.pull(20);
    audio::tone(fakeNow, 0);
    for (int pulls = 0; !audio::silent() && pulls < 500; ++pulls) s.pull(1);
    EXPECT_TRUE(audio::silent()) << "the speaker settles after its tone";
    woken = false;
    if (rest) {
      audio::deviceResting(noteWake);
      fakeNow += 1000 * MS;  // a second without a pull
    } else {
      s.pull(static_cast<int>(1000 * MS / PulledStream::BUFFER_TIME));
    }
    const size_t before = s.heard.size();
    const Nanos toneAt = fakeNow;
    audio::tone(toneAt, 880);
    EXPECT_EQ(woken, rest) << "the tone wakes a resting device, and only that";
    fakeNow += comesBackAfter;
    // The sample the first buffer pulled now starts at: in step with the
    // clock, but never past a change (the rested device's resync); without
    // a rest the stream runs on from where it was.
    const int64_t stamp = audio::sampleAt(toneAt) + LATENCY;
    const int64_t inStep = audio::sampleAt(fakeNow) + LATENCY - PulledStream::BUFFER;
    const int64_t start = rest ? std::min(inStep, stamp)
                               : audio::sampleAt(0) + LATENCY - PulledStream::BUFFER + static_cast<int64_t>(before);
    s.pull(8);
    const long sound = s.firstSound(before);
    EXPECT_GE(sound, 0);
    Heard h;
    h.wave.assign(s.heard.begin() + sound, s.heard.begin() + sound + 2000);
    h.sound = start + (sound - static_cast<long>(before)) - stamp;
    return h;
  };
  const Heard never = play(false, 0);
  EXPECT_GE(never.sound, 0) << "a device that never rests sounds the tone from its stamp";
  EXPECT_LE(never.sound, 2);
  struct Case {
    const char* what;
    Nanos comesBackAfter;
  };
  for (const Case& c : {Case{"at once", 1 * MS}, Case{"late", 25 * MS}}) {
    const Heard rested = play(true, c.comesBackAfter);
    EXPECT_EQ(rested.sound, never.sound) << c.what << ": the tone starts on the sample it was stamped with";
    EXPECT_EQ(rested.wave, never.wave) << c.what << ": its wave is the same as without the rest";
  }
}

TEST(AudioDevice, TheDeviceRestsOnlyWhileNothingSounds) {
  DummyDevice device;
  const uint32_t id = device.id;
  ASSERT_NE(id, 0u);
  audio::tone(0, 440);
  sound_device::restWhenSilent();
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING) << "a tone sounds";
  audio::tone(0, 0);
  for (int i = 0; i < 200 && !audio::silent(); ++i) SDL_Delay(5);  // the device plays the tone's end
  ASSERT_TRUE(audio::silent());
  sound_device::restWhenSilent();
  // Silence costs nothing: the device's thread sleeps through it, where a
  // device playing silence wakes about every 11 ms.
  SDL_Delay(30);
  const int64_t rested = audio::samplesPlayed();
  const long wakeUps = audioThreadWakeUps();
  SDL_Delay(150);
  EXPECT_EQ(audio::samplesPlayed(), rested) << "silence costs nothing";
  EXPECT_LE(audioThreadWakeUps() - wakeUps, 1) << "silence costs nothing: the device's thread sleeps";
  audio::tone(fakeNow, 660);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING) << "the next tone wakes it";
  for (int i = 0; i < 100 && audio::samplesPlayed() == rested; ++i) SDL_Delay(2);
  EXPECT_GT(audio::samplesPlayed(), rested) << "the next tone wakes it";
  sound_device::pause(true);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PAUSED);
  sound_device::pause(false);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING);
}

}  // namespace
