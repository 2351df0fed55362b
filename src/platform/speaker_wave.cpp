#include "platform/speaker_wave.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/audio.h"

namespace host::audio {

void fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2.0 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1.0 : -1.0);
    const std::complex<double> unit(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= unit;
      }
    }
  }
  if (inverse)
    for (auto& x : a) x /= static_cast<double>(n);
}

namespace {

using Complex = std::complex<double>;

// The step table: STEPS points per sample over KERNEL samples.
constexpr int STEPS = 256;
constexpr int SPAN = SpeakerWave::KERNEL;
constexpr int TABLE = SPAN * STEPS;

// Low-pass edge of the band-limited step: flat to about 17.5 kHz, at least
// 95 dB down from 22.5 kHz on, so the wave's partials above the band fold
// back far below hearing and far below the tone itself.
constexpr double CUTOFF = 20000.0 / SAMPLE_RATE;  // cycles per sample
constexpr double KAISER_BETA = 9.5;

// A 20 Hz high-pass: the speaker's rest level drifts back to zero within a
// few tens of milliseconds, well below anything a tone reaches.
const float DC_POLE = static_cast<float>(1.0 - 2.0 * std::numbers::pi * 20.0 / SAMPLE_RATE);

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The step response of the minimum-phase version of a Kaiser-windowed sinc,
// minus one: table[i] is step(i / STEPS) - 1, so an edge's correction is the
// table value and the correction is 0 from SPAN samples on. The minimum-phase
// version (through the real cepstrum) is causal: nothing happens before the
// edge, which is what lets an edge land at its exact sample.
struct StepTable {
  std::array<float, TABLE + 1> value{};

  StepTable() {
    const int taps = TABLE + 1;
    size_t n = 1;
    while (n < static_cast<size_t>(taps) * 4) n <<= 1;
    std::vector<Complex> a(n);
    const int middle = TABLE / 2;
    for (int i = 0; i < taps; ++i) {
      const double x = static_cast<double>(i - middle) / STEPS;
      const double arg = 2.0 * std::numbers::pi * CUTOFF * x;
      const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
      const double r = static_cast<double>(i - middle) / middle;
      const double window = besselI0(KAISER_BETA * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                            besselI0(KAISER_BETA);
      a[i] = sinc * window;
    }
    // Real cepstrum, folded onto positive quefrencies, back to a spectrum.
    fft(a, false);
    for (auto& x : a) x = std::log(std::max(std::abs(x), 1e-12));
    fft(a, true);
    for (size_t i = 1; i < n / 2; ++i) a[i] *= 2.0;
    for (size_t i = n / 2 + 1; i < n; ++i) a[i] = 0.0;
    fft(a, false);
    for (auto& x : a) x = std::exp(x);
    fft(a, true);

    std::vector<double> step(TABLE + 1);
    double sum = 0.0;
    for (int i = 0; i <= TABLE; ++i) step[i] = sum += a[i].real();
    for (int i = 0; i <= TABLE; ++i) value[i] = static_cast<float>(step[i] / sum - 1.0);
    value[TABLE] = 0.0f;
  }
};

const StepTable& stepTable() {
  static const StepTable table;
  return table;
}

}  // namespace

SpeakerWave::SpeakerWave(float pushed) : pushed_(pushed) { stepTable(); }

void SpeakerWave::addEdge(double fraction, float amount) {
  // The edge lies fraction (0 <= fraction < 1) samples before position_.
  const float* table = stepTable().value.data();
  const double at = fraction * STEPS;
  int index = std::min(static_cast<int>(at), STEPS - 1);
  const float blend = static_cast<float>(at - index);
  level_ += amount;
  for (int j = 0; j < KERNEL; ++j, index += STEPS) {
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
