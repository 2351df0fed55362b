// The speaker and the music kit's four calls, in front of the audio stream.
#include "host/audio/audio_stream.h"
#include "host/files/data_folder.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/pc/runtime_files.h"

void hostSound(uint16_t hz) {
  if (hz == 0) {
    hostNoSound();
    return;
  }
  host::logEvent("tone " + std::to_string(hz));
  host::noteToneChange(host::machine().now(), hz);
  host::audio::tone(host::machine().now(), hz);
}

void hostNoSound() {
  host::logEvent("tone off");
  host::noteToneChange(host::machine().now(), 0);
  host::audio::tone(host::machine().now(), 0);
}

namespace {

// A call of the music kit goes into the event log and the music's checksum.
void musicCall(const std::string& call) {
  host::logEvent(call);
  host::noteMusicCall(host::machine().now(), call);
}

}  // namespace

void hostMusicInit() { musicCall("music init"); }

int hostMusicPlayFile(std::string_view name, int device, int rate, int option, int mode) {
  int result = 2;
  if (!host::audio::musicPlaying()) {
    std::string path = dosHostPath(name);
    // A name that stands for no host path cannot be loaded.
    result = path.empty() ? 1 : host::audio::musicStart(host::machine().now(), host::readableHostPath(path));
  }
  musicCall("music play " + std::string(name) + " " + std::to_string(device) + " " + std::to_string(rate) + " " +
            std::to_string(option) + " " + std::to_string(mode) + " = " + std::to_string(result));
  return result;
}

void hostMusicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4) {
  musicCall("music volumes " + std::to_string(v1) + " " + std::to_string(v2) + " " + std::to_string(v3) + " " +
            std::to_string(v4));
  const uint8_t volumes[4] = {v1, v2, v3, v4};
  host::audio::musicVolumes(host::machine().now(), volumes);
}

void hostMusicStop() {
  musicCall("music stop");
  host::audio::musicStop(host::machine().now());
}
