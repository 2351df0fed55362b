// The sound device in front of the audio stream: none that opens, and one
// that goes and is replaced.
#include "host/window/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

TEST(AudioMusic, ADeviceThatGoesIsReplacedAndTheMusicKeepsItsTime) {
  const std::string module = std::string(QUORBLEX_DATA_DIR) + "/quorblex.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no " << module;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  audio::close(0);
  fakeNow = 0;
  audio::setClock(fakeClock);
  sound_device::open();
  const uint32_t first = sound_device::inUse();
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
  sound_device::close(fakeNow);
  audio::setClock(nullptr);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
