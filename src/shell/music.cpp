// The music kit's four operations, played by the host's sound card.
//
// The kit took a device, a mixing rate, an option and a play mode; the host
// keeps their meaning where it has one and logs all of them:
//  - device: 7 was the sound card's output. The host has one audio stream,
//    shared with the speaker, and any device number plays on it.
//  - mixing rate: the kit mixed at the rate asked for (14000 Hz for the game).
//    The host mixes the module at the stream's own 48 kHz; the rate given is
//    accepted and logged, and changes nothing audible.
//  - option: 0 was normal playback, which is the only playback the host has.
//  - play mode: 4 played the song over and over; the host always loops the
//    song from its first position, for ever, until musicStop.
#include "shell/music.h"

#include "host/pc/host.h"

void musicInit() { hostMusicInit(); }

void musicPlayFile(int16_t& result, int16_t device, int16_t rate, int16_t option, int16_t mode,
                   std::string_view fileName) {
  // 0 when the module was loaded and plays, 2 when music already plays, another
  // non-zero number when the file is missing, is not a module or there is no
  // sound output. The host's numbers are small, so they fit the kit's word.
  result = static_cast<int16_t>(hostMusicPlayFile(fileName, device, rate, option, mode));
}

// Harmless when nothing plays: the host ignores the volumes then.
void musicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4) { hostMusicSetVolumes(v1, v2, v3, v4); }

// Gives back the module and its place in the stream; harmless when nothing plays.
void musicStop() { hostMusicStop(); }
