// The mixer: speaker and music, sample by sample, changes at their samples.
#include "host/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

float limit(float x) {
  const float a = std::fabs(x);
  if (a <= LIMIT_KNEE) return x;
  const float room = 1.0f - LIMIT_KNEE;
  const float bent = LIMIT_KNEE + room * std::tanh((a - LIMIT_KNEE) / room);
  return x < 0 ? -bent : bent;
}

}  // namespace

Mixer::Mixer() : speaker_(SPEAKER_PUSHED), musicGain_(MUSIC_GAIN) {}

void Mixer::queue(MixChange change) {
  if (!pending_.empty() && change.sample < pending_.back().sample) change.sample = pending_.back().sample;
  pending_.push_back(std::move(change));
}

std::optional<int64_t> Mixer::firstPending() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.front().sample;
}

std::optional<int64_t> Mixer::lastPending() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.back().sample;
}

void Mixer::setVolumes(int music, int effects) {
  musicGain_ = MUSIC_GAIN * static_cast<float>(std::clamp(music, 0, 100)) / 100.0f;
  effectsGain_ = static_cast<float>(std::clamp(effects, 0, 100)) / 100.0f;
}

void Mixer::reset() {
  pending_.clear();
  position_ = 0;
  speaker_ = SpeakerWave(SPEAKER_PUSHED);
  music_.reset();
  keepMusicTime_ = false;
}

void Mixer::apply(MixChange& change) {
  switch (change.kind) {
    case MixChange::TONE: speaker_.set(position_, change.hz); break;
    case MixChange::MUSIC_START: music_ = std::move(change.music); break;
    case MixChange::MUSIC_VOLUMES:
      if (music_) music_->setChannelVolumes(change.volumes);
      break;
    case MixChange::MUSIC_STOP: music_.reset(); break;
  }
}

// A module that fails mid-way falls silent rather than taking the stream
// down with it.
void Mixer::readMusic(int count, std::size_t& made) {
  made = 0;
  if (music_ && !music_->read(musicBlock_, count, made)) music_.reset();
}

// Plays count samples of the music into nothing: the tune goes on while no
// device listens, and is where it would be when one comes.
void Mixer::passMusic(int64_t count) {
  std::size_t made;
  for (; music_ && count > 0; count -= BLOCK) readMusic(static_cast<int>(std::min<int64_t>(count, BLOCK)), made);
}

void Mixer::render(float* out, int64_t count) {
  while (count > 0) {
    while (!pending_.empty() && pending_.front().sample <= position_) {
      apply(pending_.front());
      pending_.pop_front();
    }
    int64_t n = count;
    if (!pending_.empty() && pending_.front().sample - position_ < n) n = pending_.front().sample - position_;
    if (!out) {
      if (keepMusicTime_) passMusic(n);
      position_ += n;
      speaker_.skipTo(position_);
      count -= n;
      continue;
    }
    if (n > BLOCK) n = BLOCK;
    const int block = static_cast<int>(n);
    speaker_.render(speakerBlock_, block);
    std::size_t made;
    readMusic(block, made);
    for (int i = static_cast<int>(made); i < block; ++i) musicBlock_[i] = 0.0f;
    for (int i = 0; i < block; ++i) out[i] = limit(effectsGain_ * speakerBlock_[i] + musicGain_ * musicBlock_[i]);
    out += block;
    position_ += n;
    count -= n;
  }
}

}  // namespace host::audio
