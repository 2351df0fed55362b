// The VGA's retrace arithmetic: 70.086 Hz, exactly.
#include "host/clock/retrace_clock.h"

namespace host {

namespace {

constexpr int64_t RETRACE_MILLIHERTZ = 70086;
constexpr int64_t PICO_PER_SECOND = 1000000000000;

}  // namespace

Nanos retraceStart(int64_t n) {
  return static_cast<Nanos>(static_cast<__int128>(n) * PICO_PER_SECOND / RETRACE_MILLIHERTZ);
}

int64_t nextRetraceAfter(Nanos t) {
  // retraceStart(n) > t exactly when n * 1e12 >= (t + 1) * 70086, so the
  // answer is that quotient rounded up.
  __int128 num = (static_cast<__int128>(t) + 1) * RETRACE_MILLIHERTZ;
  __int128 n = num / PICO_PER_SECOND;
  if (n * PICO_PER_SECOND < num) ++n;
  return static_cast<int64_t>(n);
}

}  // namespace host
