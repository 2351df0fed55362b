#include "host/audio/speaker_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/audio/audio_stream.h"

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

// Low-pass edge of the band-limited step: flat to about 17.5 kHz, at least
// 95 dB down from 22.5 kHz on, so the wave's partials above the band fold
// back far below hearing and far below the tone itself.
constexpr double CUTOFF = 20000.0 / SAMPLE_RATE;  // cycles per sample
constexpr double KAISER_BETA = 9.5;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

// The step response of the minimum-phase version of a Kaiser-windowed sinc.
// The minimum-phase version (through the real cepstrum) is causal: nothing
// happens before the edge, which is what lets an edge land at its exact
// sample.
std::vector<float> designSpeakerSteps() {
  const int taps = STEP_TABLE + 1;
  size_t n = 1;
  while (n < static_cast<size_t>(taps) * 4) n <<= 1;
  std::vector<Complex> a(n);
  const int middle = STEP_TABLE / 2;
  for (int i = 0; i < taps; ++i) {
    const double x = static_cast<double>(i - middle) / STEP_POINTS;
    const double arg = 2.0 * std::numbers::pi * CUTOFF * x;
    const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
    const double r = static_cast<double>(i - middle) / middle;
    const double window = besselI0(KAISER_BETA * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(KAISER_BETA);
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

  std::vector<double> step(STEP_TABLE + 1);
  double sum = 0.0;
  for (int i = 0; i <= STEP_TABLE; ++i) step[i] = sum += a[i].real();
  std::vector<float> value(STEP_TABLE + 1);
  for (int i = 0; i <= STEP_TABLE; ++i) value[i] = static_cast<float>(step[i] / sum - 1.0);
  value[STEP_TABLE] = 0.0f;
  return value;
}

}  // namespace host::audio
