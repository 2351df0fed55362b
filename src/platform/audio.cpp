// The audio stream (being written: silent for now).
#include "audio.h"

namespace host::audio {

int64_t sampleAt(Nanos t) { return static_cast<int64_t>((static_cast<__int128>(t) * SAMPLE_RATE) / 1000000000); }
void open(bool) {}
void tone(Nanos, uint16_t) {}
int musicStart(Nanos, const std::string&) { return 1; }
bool musicPlaying() { return false; }
void musicVolumes(Nanos, const uint8_t[4]) {}
void musicStop(Nanos) {}
void renderUntil(Nanos) {}
void captureTo(const std::string&) {}
void close(Nanos) {}

}  // namespace host::audio
