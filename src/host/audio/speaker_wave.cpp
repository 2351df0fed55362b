#include "host/audio/speaker_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/audio/audio_stream.h"

namespace host::audio {

namespace {

// A 20 Hz high-pass: the speaker's rest level drifts back to zero within a
// few tens of milliseconds, well below anything a tone reaches.
const float DC_POLE = static_cast<float>(1.0 - 2.0 * std::numbers::pi * 20.0 / SAMPLE_RATE);

}  // namespace

SpeakerWave::SpeakerWave(float pushed) : pushed_(pushed) {}

void SpeakerWave::addEdge(double fraction, float amount) {
  // The edge lies fraction (0 <= fraction < 1) samples before position_.
  const float* table = SPEAKER_STEPS;
  const double at = fraction * STEP_POINTS;
  int index = std::min(static_cast<int>(at), STEP_POINTS - 1);
  const float blend = static_cast<float>(at - index);
  level_ += amount;
  settledAt_ = position_ + KERNEL;
  for (int j = 0; j < KERNEL; ++j, index += STEP_POINTS) {
    const float v = table[index] + blend * (table[index + 1] - table[index]);
    ring_[static_cast<size_t>(position_ + j) & (RING - 1)] += amount * v;
  }
}

void SpeakerWave::set(int64_t n, uint16_t hz) {
  if (n > position_) {
    // Passed over: follow the wave's edges without drawing them, and leave
    // the filters as if they had settled.
    if (hz_ != 0) {
      const double behind = static_cast<double>(n - origin_) / halfPeriod_;
      const int64_t last = static_cast<int64_t>(std::floor(behind));  // edges at or before n
      if (last >= nextEdge_) {
        if ((last - nextEdge_ + 1) % 2 != 0) high_ = !high_;
        nextEdge_ = last + 1;
      }
    }
    level_ = high_ ? pushed_ : 0.0f;
    ring_.fill(0.0f);
    settledAt_ = n;
    lastIn_ = level_;
    lastOut_ = 0.0f;
    position_ = n;
  }
  if (hz == hz_) return;
  hz_ = hz;
  if (hz == 0) {
    if (high_) addEdge(0.0, -pushed_);
    high_ = false;
    return;
  }
  if (!high_) addEdge(0.0, pushed_);
  high_ = true;
  origin_ = position_;
  halfPeriod_ = SAMPLE_RATE / (2.0 * hz);
  nextEdge_ = 1;
}

void SpeakerWave::render(float* out, int count) {
  // Silent and settled (no edge still sounding, the DC blocker at rest):
  // every sample is exactly zero, as the loop below would make it.
  if (silent()) {
    std::fill(out, out + count, 0.0f);
    position_ += count;
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (hz_ != 0) {
      for (;;) {
        const double edge = static_cast<double>(origin_) + static_cast<double>(nextEdge_) * halfPeriod_;
        const double fraction = static_cast<double>(position_) - edge;
        if (fraction < 0.0) break;
        addEdge(fraction, high_ ? -pushed_ : pushed_);
        high_ = !high_;
        ++nextEdge_;
      }
    }
    float& slot = ring_[static_cast<size_t>(position_) & (RING - 1)];
    const float x = level_ + slot;
    slot = 0.0f;
    float y = x - lastIn_ + DC_POLE * lastOut_;
    if (std::fabs(y) < 1e-20f) y = 0.0f;  // no denormals in the long silences
    lastIn_ = x;
    lastOut_ = y;
    out[i] = y;
    ++position_;
  }
}

}  // namespace host::audio
