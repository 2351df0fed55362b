// Inside the host layer: the table of the speaker's band-limited step, the
// step response of a minimum-phase low-pass filter, STEPS points per sample
// over SPAN samples. The build makes it once (tools/speaker_steps) into a
// constant table; the design is kept here so that a test can make it again
// and compare.
#pragma once

#include <complex>
#include <vector>

namespace host::audio {

// An in-place radix-2 FFT (the size a power of two); the inverse is scaled by
// 1/n. The step table is designed with it, and the tests measure spectra.
void fft(std::vector<std::complex<double>>& a, bool inverse);

constexpr int STEP_POINTS = 256;  // table points per sample
constexpr int STEP_SPAN = 64;     // samples an edge takes to settle
constexpr int STEP_TABLE = STEP_POINTS * STEP_SPAN;

// Computes the table: value i is step(i / STEP_POINTS) - 1, so an edge's
// correction is 0 from STEP_SPAN samples on (the last value is 0).
std::vector<float> designSpeakerSteps();

// The table as the build made it.
extern const float SPEAKER_STEPS[STEP_TABLE + 1];

}  // namespace host::audio
