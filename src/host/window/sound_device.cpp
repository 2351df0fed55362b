// The SDL sound device in front of the audio stream.
#include "host/window/sound_device.h"

#include <SDL.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "host/audio/audio_stream.h"

namespace host::sound_device {

namespace {

struct Device {
  ~Device() {
    if (opener.joinable()) opener.join();
  }

  std::thread opener;  // opening the device
  // Taken around every open, pause and close of the device; never taken
  // inside the stream's own lock, which the callback holds.
  std::mutex control;
  SDL_AudioDeviceID id = 0;
  bool held = false;     // the stream is held (the window was left)
  bool resting = false;  // the stream is silent and the device need not pull it
  bool paused = true;    // as SDL was last told (a device opens paused)
  int opened = 0;
  bool audioStarted = false;  // SDL's audio subsystem is ours to quit

  // A resting device's callback waits here rather than returning silence:
  // SDL 2 keeps a paused device's thread waking every buffer to play
  // silence, which would cost more than the game's whole still picture.
  // SDL holds the device's lock around the callback, so whatever takes that
  // lock (pausing, closing) lets the callback go first by clearing this.
  std::mutex restLock;
  std::condition_variable restEnds;
  bool callbackWaits = false;
};

Device& device() {
  static Device d;
  return d;
}

// A page's callback runs on its only thread, which must never wait: there a
// resting device is paused instead.
#ifdef __EMSCRIPTEN__
constexpr bool CALLBACK_WAITS_WHILE_RESTING = false;
#else
constexpr bool CALLBACK_WAITS_WHILE_RESTING = true;
#endif

// Half a second at most, so that nothing that takes SDL's device lock
// without asking (its own hot-plug handling) waits on a rest for longer.
constexpr std::chrono::milliseconds LONGEST_WAIT{500};

void setCallbackWaits(Device& d, bool waits) {
  {
    std::lock_guard<std::mutex> lock(d.restLock);
    d.callbackWaits = waits;
  }
  if (!waits) d.restEnds.notify_all();
}

void callback(void*, Uint8* bytes, int length) {
  if (CALLBACK_WAITS_WHILE_RESTING) {
    Device& d = device();
    std::unique_lock<std::mutex> lock(d.restLock);
    d.restEnds.wait_for(lock, LONGEST_WAIT, [&d] { return !d.callbackWaits; });
  }
  audio::pull(reinterpret_cast<float*>(bytes), length / static_cast<int>(sizeof(float)));
}

// The one place the device is started and stopped: it plays unless held
// or resting. Called with the control lock held. SDL is asked to pause or
// play only when that changes, never while the callback may be waiting.
void applyHeld(Device& d) {
  const bool rests = d.resting && !d.held;
  const bool paused = d.held || (rests && !CALLBACK_WAITS_WHILE_RESTING);
  if (CALLBACK_WAITS_WHILE_RESTING && !rests) setCallbackWaits(d, false);
  if (paused != d.paused) {
    SDL_PauseAudioDevice(d.id, paused ? 1 : 0);
    d.paused = paused;
  }
  if (CALLBACK_WAITS_WHILE_RESTING && rests) setCallbackWaits(d, true);
}

// Lets a waiting callback go before SDL closes the device (closing waits
// for the callback to finish). Called with the control lock held.
void closeDevice(Device& d) {
  setCallbackWaits(d, false);
  SDL_CloseAudioDevice(d.id);
  d.id = 0;
  d.resting = false;
}

// The stream's next change after a rest.
void wake() {
  Device& d = device();
  std::lock_guard<std::mutex> control(d.control);
  d.resting = false;
  if (d.id) applyHeld(d);
}

// Opens the default output device for the stream; false when none opens.
bool openOutput(Device& d) {
  SDL_AudioSpec want{};
  want.freq = audio::SAMPLE_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = audio::DEVICE_BUFFER;
  want.callback = callback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes (a
  // stereo device hears the mono stream on both sides).
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  std::lock_guard<std::mutex> control(d.control);
  d.id = id;
  d.paused = true;
  ++d.opened;
  audio::deviceAttached(have.samples);
  applyHeld(d);
  return true;
}

// Without a sound server, finding out that there is no device takes about
// 100 ms, which the first image should not wait for. Until the device is
// there, changes are applied as they come (nobody hears them yet); from
// then on they are stamped with its latency, as always. SDL's audio stays
// started without a device, so that one plugged in later is taken.
void openDevice() {
  Device& d = device();
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  const bool opened = started && openOutput(d);
  d.audioStarted = started;
  if (!opened) std::fprintf(stderr, "quorblex: no sound device opens; the game plays silently\n");
  audio::deviceSettled(opened);
}

// Waits until the device is open or known to be missing.
Device& settledDevice() {
  Device& d = device();
  if (d.opener.joinable()) d.opener.join();
  return d;
}

}  // namespace

void open() {
  Device& d = settledDevice();
#ifdef __EMSCRIPTEN__
  // A page has no threads; its sound device opens at once.
  (void)d;
  if (audio::open(true)) openDevice();
#else
  if (audio::open(true)) d.opener = std::thread(openDevice);
#endif
}

void lost(uint32_t id) {
  Device& d = settledDevice();
  std::lock_guard<std::mutex> control(d.control);
  if (id == 0 || id != d.id) return;
  closeDevice(d);
  audio::deviceDetached();
}

void appeared() {
  Device& d = settledDevice();
  if (!d.audioStarted || d.id != 0) return;
  openOutput(d);
}

void pause(bool held) {
  Device& d = device();
  std::lock_guard<std::mutex> control(d.control);
  d.held = held;
  if (d.id) applyHeld(d);
}

void restWhenSilent() {
  // Only the game's thread changes the stream, so it stays silent until
  // this thread changes it again.
  if (!audio::silent()) return;
  Device& d = device();
  std::lock_guard<std::mutex> control(d.control);
  if (!d.id || d.resting) return;
  d.resting = true;
  audio::deviceResting(wake);
  applyHeld(d);
}

uint32_t inUse() {
  Device& d = settledDevice();
  std::lock_guard<std::mutex> control(d.control);
  return d.id;
}

int timesOpened() {
  Device& d = settledDevice();
  std::lock_guard<std::mutex> control(d.control);
  return d.opened;
}

void close(Nanos t) {
  Device& d = settledDevice();
  {
    std::lock_guard<std::mutex> control(d.control);
    if (d.id) closeDevice(d);
    d.held = false;
  }
  audio::close(t);
  if (d.audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d.audioStarted = false;
}

}  // namespace host::sound_device
