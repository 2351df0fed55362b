// The one audio stream. Whoever pulls it, the sound device (window machine)
// or renderUntil (virtual machine), gets the mix with every change at the
// sample it was stamped with.
#include "host/audio/audio_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "host/audio/mixer.h"
#include "host/audio/music.h"
#include "host/audio/wav_writer.h"

namespace host::audio {

namespace {

// A margin for the device's callback's timing: changes keep their exact
// spacing as long as the callback runs no further ahead than the latency.
constexpr int64_t DEVICE_MARGIN = 960;
// Beyond this the device's clock and the program's have drifted apart.
constexpr int64_t DEVICE_RESYNC = 4800;

struct Stream {
  std::mutex lock;
  std::condition_variable settled;  // told when a device coming settles
  bool opened = false;
  bool deviceComing = false;  // being opened: whether music can play is not known yet
  bool device = false;        // a device pulls the stream
  int64_t played = 0;         // samples the device made
  int64_t latency = 0;
  bool started = false;  // the device's first buffer was made
  bool resting = false;  // the device stopped pulling while the stream was silent
  bool waking = false;   // and a change asked it back: its next buffer resumes
  void (*wake)() = nullptr;
  // The window machine asked for a sound device and none could be opened:
  // there is no sound card to play music on. (The virtual machine's sound
  // card is its capture, rendered or not, so it always has one.)
  bool noOutput = false;
  Clock clock = nullptr;
  bool musicOn = false;  // as the program sees it: started and not stopped

  Mixer mixer;
  WavWriter capture;
};

Stream& stream() {
  static Stream s;
  return s;
}

int64_t stampOf(const Stream& s, Nanos t) { return sampleAt(t) + (s.device ? s.latency : 0); }

bool hasListener(const Stream& s) { return s.device || s.capture.isOpen(); }

// Renders the stream up to sample end into the capture, or passes over it.
void renderTo(Stream& s, int64_t end) {
  if (end <= s.mixer.position()) return;
  if (!s.capture.isOpen()) {
    s.mixer.render(nullptr, end - s.mixer.position());
    return;
  }
  float block[Mixer::BLOCK];
  while (s.mixer.position() < end) {
    const int64_t left = end - s.mixer.position();
    const int n = static_cast<int>(left < Mixer::BLOCK ? left : Mixer::BLOCK);
    s.mixer.render(block, n);
    s.capture.write(block, n);
  }
}

// Queues a change; true when it is to wake a resting device (the caller
// does so once the stream's lock is let go).
bool queue(Stream& s, MixChange change) {
  s.mixer.queue(std::move(change));
  // With nobody listening the changes are applied at once, so that nothing
  // piles up in the queue.
  if (!hasListener(s)) renderTo(s, *s.mixer.lastPending() + 1);
  if (!s.resting || !s.device) return false;
  s.resting = false;
  s.waking = true;
  return s.wake != nullptr;
}

// Queues a change under the stream's lock, then wakes a resting device.
template <class Make>
void change(Make&& make) {
  Stream& s = stream();
  std::unique_lock<std::mutex> hold(s.lock);
  std::optional<MixChange> made = make(s);
  if (!made || !queue(s, std::move(*made))) return;
  void (*wake)() = s.wake;
  hold.unlock();
  wake();
}

}  // namespace

int64_t sampleAt(Nanos t) { return static_cast<int64_t>(static_cast<__int128>(t) * SAMPLE_RATE / 1000000000); }

void setClock(Clock now) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.clock = now;
}

bool open(bool deviceComing) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.opened) return false;
  s.opened = true;
  s.deviceComing = deviceComing;
  return true;
}

void deviceAttached(int bufferSamples) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.device = true;
  s.noOutput = false;
  s.started = false;
  s.resting = s.waking = false;
  s.latency = std::max<int64_t>(bufferSamples, DEVICE_BUFFER) + DEVICE_MARGIN;
}

void deviceDetached() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.device = false;
  s.resting = s.waking = false;
  if (auto last = s.mixer.lastPending()) renderTo(s, *last + 1);
}

void deviceSettled(bool opened) {
  Stream& s = stream();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.mixer.keepMusicTime(true);
    // No device, or one that will not open, means silence and nothing worse.
    if (!opened) s.noOutput = true;
    s.deviceComing = false;
  }
  s.settled.notify_all();
}

void pull(float* out, int count) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.clock) {
    // The first sample of this buffer should be the program's sample of now
    // plus the latency, less the buffer itself.
    const int64_t target = sampleAt(s.clock()) + s.latency - count;
    const int64_t position = s.mixer.position();
    if (s.waking) {
      // Back from a rest: in step again, but not past the change that woke it.
      s.waking = false;
      const int64_t to = std::min(target, s.mixer.firstPending().value_or(target));
      s.mixer.render(nullptr, to > position ? to - position : 0);
    } else if (!s.started) {
      s.started = true;
      s.mixer.render(nullptr, target > position ? target - position : 0);
    } else if (target - position > DEVICE_RESYNC) {
      s.mixer.render(nullptr, target - position);  // the device fell behind
    } else if (position - target > DEVICE_RESYNC) {
      // The device runs ahead of the program's clock: hold back one buffer.
      for (int i = 0; i < count; ++i) out[i] = 0.0f;
      return;
    }
  }
  s.played += count;
  s.mixer.render(out, count);
  s.capture.write(out, count);
}

bool silent() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.mixer.silent();
}

void deviceResting(void (*wake)()) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.resting = true;
  s.wake = wake;
}

void setVolumes(int music, int effects) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.mixer.setVolumes(music, effects);
}

double musicSeconds() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.mixer.musicSeconds();
}

void tone(Nanos t, uint16_t hz) {
  change([&](Stream& s) -> std::optional<MixChange> {
    MixChange e{MixChange::TONE, stampOf(s, t)};
    e.hz = hz;
    return e;
  });
}

int musicStart(Nanos t, const std::string& hostPath) {
  Stream& s = stream();
  {
    // Whether there is a sound card to play on is known once the device is.
    std::unique_lock<std::mutex> hold(s.lock);
    s.settled.wait(hold, [&] { return !s.deviceComing; });
    if (s.noOutput) return 4;  // no sound card to play on
  }
  std::shared_ptr<Music> music;
  if (const int failed = Music::load(hostPath, music)) return failed;
  change([&](Stream& s) -> std::optional<MixChange> {
    MixChange e{MixChange::MUSIC_START, stampOf(s, t)};
    e.music = std::move(music);
    s.musicOn = true;
    return e;
  });
  return 0;
}

bool musicPlaying() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.musicOn;
}

void musicVolumes(Nanos t, const uint8_t volumes[4]) {
  change([&](Stream& s) -> std::optional<MixChange> {
    if (!s.musicOn) return std::nullopt;
    MixChange e{MixChange::MUSIC_VOLUMES, stampOf(s, t)};
    for (int i = 0; i < 4; ++i) e.volumes[i] = volumes[i];
    return e;
  });
}

void musicStop(Nanos t) {
  change([&](Stream& s) -> std::optional<MixChange> {
    if (!s.musicOn) return std::nullopt;
    s.musicOn = false;
    return MixChange{MixChange::MUSIC_STOP, stampOf(s, t)};
  });
}

int64_t samplesPlayed() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.played;
}

void renderUntil(Nanos t) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.device) return;  // the device pulls the stream itself
  renderTo(s, sampleAt(t));
}

void captureTo(const std::string& wavPath) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.capture.isOpen()) return;
  if (!s.capture.open(wavPath)) std::fprintf(stderr, "quorblex: cannot write the sound capture %s\n", wavPath.c_str());
}

void close(Nanos t) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.mixer.keepMusicTime(false);  // nobody will hear it now
  // A device closed just before has played what it was going to play.
  if (!s.device) renderTo(s, sampleAt(t));
  s.capture.close();
  // Back to the state before open(), so a stream can be started afresh.
  s.opened = false;
  s.deviceComing = false;
  s.device = false;
  s.noOutput = false;
  s.started = false;
  s.resting = s.waking = false;
  s.wake = nullptr;
  s.mixer.reset();
  s.musicOn = false;
}

}  // namespace host::audio
