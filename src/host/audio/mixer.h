// Inside the host layer: the mixer of the audio stream. The speaker's square
// wave and the music are mixed sample by sample; every change is queued with
// the sample it belongs to and applied when the mix gets there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "host/audio/music.h"
#include "host/audio/speaker_wave.h"

namespace host::audio {

// A change to the mix, due at a sample of the stream.
struct MixChange {
  enum Kind { TONE, MUSIC_START, MUSIC_VOLUMES, MUSIC_STOP };
  MixChange(Kind k, int64_t at) : kind(k), sample(at) {}
  Kind kind;
  int64_t sample;
  uint16_t hz = 0;
  uint8_t volumes[4] = {};
  std::shared_ptr<Music> music;
};

class Mixer {
 public:
  static constexpr int BLOCK = 1024;

  Mixer();

  // Changes come in time order; one stamped before a later one (a clock
  // that stepped back) is kept in order all the same.
  void queue(MixChange change);
  // The sample of the first and of the last change not yet applied, if any.
  std::optional<int64_t> firstPending() const;
  std::optional<int64_t> lastPending() const;
  // Nothing sounds and nothing is due: the stream is zeros until the next change.
  bool silent() const { return pending_.empty() && !music_ && speaker_.silent(); }
  // The next sample render() makes.
  int64_t position() const { return position_; }

  // Makes count samples from position() on into out; with out null the
  // samples are passed over (nobody listens) and only the changes applied.
  void render(float* out, int64_t count);

  // The player's volumes, in percent.
  void setVolumes(int music, int effects);
  // Whether music passed over is played silently, so that it keeps its place.
  void keepMusicTime(bool keep) { keepMusicTime_ = keep; }
  // Where the music is in its tune, in seconds (0 when none plays).
  double musicSeconds() const { return music_ ? music_->seconds() : 0.0; }

  // Back to the start of a stream: silent, nothing queued, no music; the
  // volumes stay.
  void reset();

 private:
  void apply(MixChange& change);
  void passMusic(int64_t count);
  void readMusic(int count, std::size_t& made);

  std::deque<MixChange> pending_;
  int64_t position_ = 0;
  SpeakerWave speaker_;
  std::shared_ptr<Music> music_;
  bool keepMusicTime_ = false;
  float musicGain_, effectsGain_ = 1.0f;

  float speakerBlock_[BLOCK];
  float musicBlock_[BLOCK];
};

}  // namespace host::audio
