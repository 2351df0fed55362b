// The one clock every machine moves, by one rule: a retrace wait moves it to
// the start of the next retrace, a delay of m ms moves it m ms, a key test
// that finds no key waiting moves it IDLE_STEP, and nothing else moves it.
// Retrace n starts at n / 70.086 s.
//
// A machine plugs in only how it meets a retrace start (the virtual machine
// passes it at once, the window machine sleeps until real time gets there)
// and how it hands over the input due by then. Since every machine moves the
// clock alike, the same input at the same retraces gives the same run.
#pragma once

#include <cstdint>

namespace host {

// Time is counted in nanoseconds from the start of the machine.
using Nanos = int64_t;

// Retrace n starts at n / 70.086 s, exactly: floor(n * 1e12 / 70086) ns.
Nanos retraceStart(int64_t n);
// The first retrace that starts strictly after t.
int64_t nextRetraceAfter(Nanos t);

class RetraceClock {
 public:
  // A key test that finds nothing moves the clock this much: 10 us.
  static constexpr Nanos IDLE_STEP = 10000;

  Nanos now() const { return now_; }
  // The retrace whose start the clock passes next, and that start.
  int64_t nextRetrace() const { return nextRetrace_; }
  Nanos nextStart() const { return nextStart_; }

  // Where a wait for time t and a key test that finds nothing take the
  // clock: never backwards.
  Nanos waitTarget(Nanos t) const { return t > now_ ? t : now_; }
  Nanos idleTarget() const { return now_ + IDLE_STEP; }

  // Moves the clock to t. At each retrace start on the way, with the clock
  // still before it: meet(n), then deliver(start) hands over the input due
  // by then (each event at its due time, see standAt), then passed(n); the
  // clock then stands at that start. Last, deliver(t) and the clock at t.
  template <class Meet, class Deliver, class Passed>
  void advanceTo(Nanos t, Meet&& meet, Deliver&& deliver, Passed&& passed) {
    while (nextStart_ <= t) {
      meet(nextRetrace_);
      deliver(nextStart_);
      passed(nextRetrace_);
      now_ = nextStart_;
      nextStart_ = retraceStart(++nextRetrace_);
    }
    deliver(t);
    now_ = t;
  }

  // For a machine that may show a picture before real time reaches its
  // retrace start: a wait that ends at the next retrace start stops there
  // with only reached(n) and deliver(start), what is queued for it by then
  // taking effect where every machine's clock passes it. The clock stands at
  // the start; the next advanceTo meets that retrace (meet, deliver, passed)
  // before it goes on, so the program gets the same input at the same
  // retraces as if it had been met at once.
  template <class Reached, class Deliver>
  void reach(Reached&& reached, Deliver&& deliver) {
    reached(nextRetrace_);
    deliver(nextStart_);
    now_ = nextStart_;
  }

  // The clock stands at an input event's due time while it is handed over,
  // and at the moment a machine is switched off.
  void standAt(Nanos t) { now_ = t; }

 private:
  Nanos now_ = 0;
  int64_t nextRetrace_ = 1;
  Nanos nextStart_ = retraceStart(1);
};

}  // namespace host
