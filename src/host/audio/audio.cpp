// The one audio stream: the speaker's square wave and the music module, mixed
// sample by sample. Every change is queued with the sample it belongs to and
// applied when the renderer gets there, whoever pulls the stream: the sound
// device's callback (window machine) or renderUntil (virtual machine).
#include "host/audio/audio.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <thread>
#include <vector>

#include "host/audio/speaker_wave.h"
#include "host/files/safe_files.h"

namespace host::audio {

namespace {

// Mixing levels: the speaker's wave swings +-0.25 around rest (its pushed
// level is 0.5 before the DC blocker); the music is taken as the player
// renders it, which for a four-channel module peaks at about half of full
// scale. The beeps stand out clearly over the tune without drowning it.
constexpr float SPEAKER_PUSHED = 0.5f;
constexpr float MUSIC_GAIN = 1.0f;
// Above this the mix is bent smoothly towards full scale instead of clipping.
constexpr float LIMIT_KNEE = 0.75f;

// The device renders ahead of the program: a change the program makes at
// time t is heard at sampleAt(t) + latency on the device's stream, the
// latency being the device's buffer and a margin for the callback's timing.
// Changes so keep their exact spacing as long as the callback runs no
// further ahead than that.
constexpr int DEVICE_BUFFER = 512;
constexpr int64_t DEVICE_MARGIN = 960;
// Beyond this the device's clock and the program's have drifted apart.
constexpr int64_t DEVICE_RESYNC = 4800;

constexpr int BLOCK = 1024;

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

struct Event {
  enum Kind { TONE, MUSIC_START, MUSIC_VOLUMES, MUSIC_STOP };
  Event(Kind k, int64_t at) : kind(k), sample(at) {}
  Kind kind;
  int64_t sample;
  uint16_t hz = 0;
  uint8_t volumes[4] = {};
  std::shared_ptr<openmpt::module_ext> module;
};

float limit(float x) {
  const float a = std::fabs(x);
  if (a <= LIMIT_KNEE) return x;
  const float room = 1.0f - LIMIT_KNEE;
  const float bent = LIMIT_KNEE + room * std::tanh((a - LIMIT_KNEE) / room);
  return x < 0 ? -bent : bent;
}

// The capture: a 16-bit mono WAV, written to NAME.part as the stream goes and
// renamed to NAME when closed, so a run cut short leaves no half file behind
// under the real name.
class WavWriter {
 public:
  bool open(const std::string& path) {
    path_ = path;
    file_ = std::fopen((path + ".part").c_str(), "wb");
    if (!file_) return false;
    writeHeader(0);
    return true;
  }
  bool isOpen() const { return file_ != nullptr; }
  void write(const float* samples, int count) {
    if (!file_) return;
    int16_t out[BLOCK];
    while (count > 0) {
      int n = count < BLOCK ? count : BLOCK;
      for (int i = 0; i < n; ++i) {
        const long v = std::lround(samples[i] * 32767.0f);
        out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
      }
      std::fwrite(out, sizeof(int16_t), static_cast<size_t>(n), file_);
      frames_ += static_cast<uint64_t>(n);
      samples += n;
      count -= n;
    }
  }
  void close() {
    if (!file_) return;
    // A RIFF file holds at most 4 GiB; a longer capture keeps its first part.
    uint64_t bytes = frames_ * 2;
    if (bytes > 0xFFFFFFFFull - 36) bytes = (0xFFFFFFFFull - 36) & ~1ull;
    std::fseek(file_, 0, SEEK_SET);
    writeHeader(static_cast<uint32_t>(bytes));
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    std::string part = path_ + ".part";
    if (!ok || std::rename(part.c_str(), path_.c_str()) != 0) {
      std::fprintf(stderr, "quorblex: cannot write the sound capture %s\n", path_.c_str());
      std::remove(part.c_str());
    }
  }

 private:
  void writeHeader(uint32_t dataBytes) {
    uint8_t h[44];
    auto put32 = [&](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](int at, uint16_t v) {
      h[at] = static_cast<uint8_t>(v);
      h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(h, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, SAMPLE_RATE);
    put32(28, SAMPLE_RATE * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, dataBytes);
    std::fwrite(h, 1, sizeof h, file_);
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

struct Stream {
  ~Stream() {
    if (opener.joinable()) opener.join();
  }

  std::mutex lock;
  bool opened = false;
  std::thread opener;  // opening the device
  // Taken around every pause and unpause of the device (never while the
  // callback's lock is held, so never inside `lock`).
  std::mutex deviceControl;
  bool held = false;   // the stream is held (the window was left)
  int64_t played = 0;  // samples the device's callback made
  int devicesOpened = 0;
  bool audioStarted = false;   // SDL's audio subsystem is ours to quit
  bool keepMusicTime = false;  // music passed over is played silently, so it keeps its place
  float musicGain = MUSIC_GAIN, effectsGain = 1.0f;
  SDL_AudioDeviceID device = 0;
  int64_t latency = 0;
  // The window machine asked for a sound device and none could be opened:
  // there is no sound card to play music on. (The virtual machine's sound
  // card is its capture, rendered or not, so it always has one.)
  bool noOutput = false;
  Clock clock = nullptr;

  std::deque<Event> events;
  int64_t position = 0;  // the next sample the renderer makes
  bool started = false;  // the device's first buffer was made
  SpeakerWave speaker{SPEAKER_PUSHED};
  std::shared_ptr<openmpt::module_ext> module;
  openmpt::ext::interactive* interactive = nullptr;
  bool musicOn = false;  // as the program sees it: started and not stopped

  WavWriter capture;

  float speakerBlock[BLOCK];
  float musicBlock[BLOCK];
};

Stream& stream() {
  static Stream s;
  return s;
}

int64_t stampOf(const Stream& s, Nanos t) { return sampleAt(t) + (s.device ? s.latency : 0); }

void apply(Stream& s, Event& e) {
  switch (e.kind) {
    case Event::TONE: s.speaker.set(s.position, e.hz); break;
    case Event::MUSIC_START:
      s.module = std::move(e.module);
      s.interactive = static_cast<openmpt::ext::interactive*>(s.module->get_interface(openmpt::ext::interactive_id));
      break;
    case Event::MUSIC_VOLUMES:
      if (s.module && s.interactive) {
        const int channels = s.module->get_num_channels();
        for (int c = 0; c < 4 && c < channels; ++c) s.interactive->set_channel_volume(c, e.volumes[c] / 255.0);
      }
      break;
    case Event::MUSIC_STOP:
      s.module.reset();
      s.interactive = nullptr;
      break;
  }
}

// Plays count samples of the music into nothing: the tune goes on while no
// device listens, and is where it would be when one comes.
void passMusic(Stream& s, int64_t count) {
  for (; s.module && count > 0; count -= BLOCK) {
    try {
      s.module->read(SAMPLE_RATE, static_cast<size_t>(std::min<int64_t>(count, BLOCK)), s.musicBlock);
    } catch (...) {
      s.module.reset();
      s.interactive = nullptr;
    }
  }
}

// Makes count samples from s.position on into out; with out null the samples
// are passed over (nobody listens) and only the changes are applied.
void render(Stream& s, float* out, int64_t count) {
  while (count > 0) {
    while (!s.events.empty() && s.events.front().sample <= s.position) {
      apply(s, s.events.front());
      s.events.pop_front();
    }
    int64_t n = count;
    if (!s.events.empty() && s.events.front().sample - s.position < n) n = s.events.front().sample - s.position;
    if (!out) {
      if (s.keepMusicTime) passMusic(s, n);
      s.position += n;
      s.speaker.skipTo(s.position);
      count -= n;
      continue;
    }
    if (n > BLOCK) n = BLOCK;
    const int block = static_cast<int>(n);
    s.speaker.render(s.speakerBlock, block);
    size_t got = 0;
    if (s.module) {
      try {
        got = s.module->read(SAMPLE_RATE, static_cast<size_t>(block), s.musicBlock);
      } catch (...) {
        // A module that fails mid-way falls silent rather than taking the
        // stream down with it.
        s.module.reset();
        s.interactive = nullptr;
      }
    }
    for (int i = static_cast<int>(got); i < block; ++i) s.musicBlock[i] = 0.0f;
    for (int i = 0; i < block; ++i) out[i] = limit(s.effectsGain * s.speakerBlock[i] + s.musicGain * s.musicBlock[i]);
    out += block;
    s.position += n;
    count -= n;
  }
}

bool hasListener(const Stream& s) { return s.device != 0 || s.capture.isOpen(); }

// Renders the stream up to sample end into the capture, or passes over it.
void renderTo(Stream& s, int64_t end) {
  if (end <= s.position) return;
  if (!s.capture.isOpen()) {
    render(s, nullptr, end - s.position);
    return;
  }
  float block[BLOCK];
  while (s.position < end) {
    const int n = static_cast<int>(end - s.position < BLOCK ? end - s.position : BLOCK);
    render(s, block, n);
    s.capture.write(block, n);
  }
}

void queue(Stream& s, Event e) {
  // Events come in time order; one stamped before a later one (a clock
  // that stepped back) is kept in order all the same.
  if (!s.events.empty() && e.sample < s.events.back().sample) e.sample = s.events.back().sample;
  s.events.push_back(std::move(e));
  // With nobody listening the changes are applied at once, so that nothing
  // piles up in the queue.
  if (!hasListener(s)) renderTo(s, s.events.back().sample + 1);
}

void deviceCallback(void*, Uint8* bytes, int length) {
  Stream& s = stream();
  float* out = reinterpret_cast<float*>(bytes);
  const int count = length / static_cast<int>(sizeof(float));
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.clock) {
    // The first sample of this buffer should be the program's sample of now
    // plus the latency, less the buffer itself.
    const int64_t target = sampleAt(s.clock()) + s.latency - count;
    if (!s.started) {
      s.started = true;
      render(s, nullptr, target > s.position ? target - s.position : 0);
    } else if (target - s.position > DEVICE_RESYNC) {
      render(s, nullptr, target - s.position);  // the device fell behind
    } else if (s.position - target > DEVICE_RESYNC) {
      // The device runs ahead of the program's clock: hold back one buffer.
      for (int i = 0; i < count; ++i) out[i] = 0.0f;
      return;
    }
  }
  s.played += count;
  render(s, out, count);
  s.capture.write(out, count);
}

}  // namespace

int64_t sampleAt(Nanos t) { return static_cast<int64_t>(static_cast<__int128>(t) * SAMPLE_RATE / 1000000000); }

void setClock(Clock now) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.clock = now;
}

namespace {

// Opens the default output device for the stream; false when none opens.
bool openOutput(Stream& s) {
  SDL_AudioSpec want{};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = DEVICE_BUFFER;
  want.callback = deviceCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes (a
  // stereo device hears the mono stream on both sides).
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  std::lock_guard<std::mutex> control(s.deviceControl);
  bool held;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.device = device;
    ++s.devicesOpened;
    s.noOutput = false;
    s.started = false;
    s.latency = std::max<int64_t>(have.samples, DEVICE_BUFFER) + DEVICE_MARGIN;
    held = s.held;
  }
  if (!held) SDL_PauseAudioDevice(device, 0);
  return true;
}

// Opens the sound device. It runs on a thread of its own: without a sound
// server, finding that out takes about 100 ms, which the first picture
// should not wait for. Until the device is there, changes are applied as
// they come (nobody hears them yet); from then on they are stamped with its
// latency, as always. SDL's audio stays started without a device, so that
// one plugged in later is taken.
void openDevice() {
  Stream& s = stream();
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  const bool opened = started && openOutput(s);
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.audioStarted = started;
    s.keepMusicTime = true;
    // No device, or one that will not open, means silence and nothing worse.
    if (!opened) s.noOutput = true;
  }
  if (!opened) std::fprintf(stderr, "quorblex: no sound device opens; the game plays silently\n");
}

// Waits until the device is open or known to be missing.
void deviceSettled() {
  Stream& s = stream();
  if (s.opener.joinable()) s.opener.join();
}

}  // namespace

void open(bool useDevice) {
  Stream& s = stream();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.opened) return;
    s.opened = true;
  }
  if (useDevice) s.opener = std::thread(openDevice);
}

void deviceLost(uint32_t device) {
  Stream& s = stream();
  deviceSettled();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (device == 0 || device != s.device) return;
  }
  // Closing waits for the callback to finish, so not while holding the lock.
  SDL_CloseAudioDevice(device);
  std::lock_guard<std::mutex> hold(s.lock);
  s.device = 0;
  // What was queued for the device is applied now; from here on changes
  // apply as they come, and the music keeps its time.
  if (!s.events.empty()) renderTo(s, s.events.back().sample + 1);
}

void deviceAppeared() {
  Stream& s = stream();
  deviceSettled();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.audioStarted || s.device != 0) return;
  }
  openOutput(s);
}

void setVolumes(int music, int effects) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  s.musicGain = MUSIC_GAIN * static_cast<float>(std::clamp(music, 0, 100)) / 100.0f;
  s.effectsGain = static_cast<float>(std::clamp(effects, 0, 100)) / 100.0f;
}

uint32_t deviceInUse() {
  Stream& s = stream();
  deviceSettled();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.device;
}

int devicesOpened() {
  Stream& s = stream();
  deviceSettled();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.devicesOpened;
}

double musicSeconds() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.module ? s.module->get_position_seconds() : 0.0;
}

void tone(Nanos t, uint16_t hz) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  Event e{Event::TONE, stampOf(s, t)};
  e.hz = hz;
  queue(s, std::move(e));
}

constexpr std::size_t MAX_MODULE_BYTES = std::size_t{64} << 20;

int musicStart(Nanos t, const std::string& hostPath) {
  // Whether there is a sound card to play on is known once the device is.
  deviceSettled();
  {
    Stream& s = stream();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.noOutput) return 4;  // no sound card to play on
  }
  // A folder, a named pipe, a device or a read error is a tune that cannot
  // be read: the music fails quietly, as the kit did. No module comes near
  // the size limit; it keeps an odd file from taking the memory.
  std::vector<char> data;
  if (readRegularFile(hostPath, data, MAX_MODULE_BYTES) != 0 || data.empty()) return 1;
  std::shared_ptr<openmpt::module_ext> module;
  try {
    static NullBuffer quiet;
    static std::ostream log(&quiet);
    module = std::make_shared<openmpt::module_ext>(data, log);
    module->set_repeat_count(-1);  // from the end back to the start, for ever
  } catch (...) {
    return 3;  // not a module
  }
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  Event e{Event::MUSIC_START, stampOf(s, t)};
  e.module = std::move(module);
  s.musicOn = true;
  queue(s, std::move(e));
  return 0;
}

bool musicPlaying() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.musicOn;
}

void musicVolumes(Nanos t, const uint8_t volumes[4]) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.musicOn) return;
  Event e{Event::MUSIC_VOLUMES, stampOf(s, t)};
  for (int i = 0; i < 4; ++i) e.volumes[i] = volumes[i];
  queue(s, std::move(e));
}

void musicStop(Nanos t) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.musicOn) return;
  s.musicOn = false;
  queue(s, Event{Event::MUSIC_STOP, stampOf(s, t)});
}

void pause(bool held) {
  Stream& s = stream();
  std::lock_guard<std::mutex> control(s.deviceControl);
  SDL_AudioDeviceID device;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.held = held;
    device = s.device;
  }
  if (device) SDL_PauseAudioDevice(device, held ? 1 : 0);
}

int64_t samplesPlayed() {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.played;
}

void renderUntil(Nanos t) {
  Stream& s = stream();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.device) return;  // the device's callback pulls the stream itself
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
  deviceSettled();
  SDL_AudioDeviceID device;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    device = s.device;
  }
  // Closing waits for the callback to finish, so not while holding the lock.
  if (device) SDL_CloseAudioDevice(device);
  std::lock_guard<std::mutex> hold(s.lock);
  s.keepMusicTime = false;  // nobody will hear it now
  if (!device) renderTo(s, sampleAt(t));
  s.capture.close();
  if (s.audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.audioStarted = false;
  // Back to the state before open(), so a stream can be started afresh.
  s.opened = false;
  s.held = false;
  s.device = 0;
  s.noOutput = false;
  s.started = false;
  s.events.clear();
  s.position = 0;
  s.speaker = SpeakerWave(SPEAKER_PUSHED);
  s.module.reset();
  s.interactive = nullptr;
  s.musicOn = false;
  s.capture = WavWriter();
}

}  // namespace host::audio
