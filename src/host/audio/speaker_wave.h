// Inside the host layer: the speaker's square wave, drawn sample by sample.
// Each edge of the wave is a band-limited step (a table of the step response
// of a minimum-phase low-pass filter), so the wave does not alias, and an edge
// placed at sample n changes nothing before n. A DC blocker follows, as the
// speaker's cone only ever moves between rest and pushed.
#pragma once

#include <array>
#include <cstdint>

#include "host/audio/speaker_steps.h"

namespace host::audio {

class SpeakerWave {
 public:
  // pushed: the level of the pushed cone, before the DC blocker.
  explicit SpeakerWave(float pushed);

  // From sample n on, a square wave of hz Hz, 0 = silent. The samples from
  // the next one render() would write up to n are passed over unrendered
  // (an n before it means that next sample). The same frequency again keeps
  // the wave's phase.
  void set(int64_t n, uint16_t hz);

  // Passes over the samples up to n, keeping the wave's phase.
  void skipTo(int64_t n) { set(n, hz_); }

  // Writes the next count samples.
  void render(float* out, int count);
  // Silent and settled: every sample from here on is exactly zero until
  // the next set(), rendered or passed over alike.
  bool silent() const { return hz_ == 0 && position_ >= settledAt_ && lastOut_ == 0.0f && lastIn_ == level_; }

  static constexpr int KERNEL = STEP_SPAN;  // samples an edge takes to settle

 private:
  void addEdge(double fraction, float amount);

  static constexpr int RING = 128;  // power of two, more than KERNEL

  float pushed_;
  int64_t position_ = 0;
  uint16_t hz_ = 0;
  bool high_ = false;
  // The wave's edges fall at origin_ + k * halfPeriod_, k = 1, 2, ...
  int64_t origin_ = 0;
  double halfPeriod_ = 0.0;
  int64_t nextEdge_ = 1;
  float level_ = 0.0f;  // the wave without its band-limiting correction
  std::array<float, RING> ring_{};
  int64_t settledAt_ = 0;  // the ring holds no correction from here on
  // DC blocker state
  float lastIn_ = 0.0f, lastOut_ = 0.0f;
};

}  // namespace host::audio
