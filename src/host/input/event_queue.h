// Inside the host layer: input events waiting for their retrace. Both
// machines deliver input the same way: an event takes effect when the
// machine's clock passes the start of its retrace, events of one retrace in
// the order they came. The virtual machine fills the queue from its key
// script; the window machine from the window's events as they arrive, always
// for the next retrace start of its clock. Since both clocks move by the same
// rule, a run's input replays exactly on either machine.
#pragma once

#include <cstddef>
#include <vector>

#include "host/clock/retrace_clock.h"
#include "host/input/key_script.h"

namespace host {

class EventQueue {
 public:
  void load(std::vector<ScriptEvent> events) {
    events_ = std::move(events);
    next_ = 0;
  }
  // Appends an event; its retrace is not before the last one's.
  void add(ScriptEvent e) {
    if (!events_.empty() && e.retrace < events_.back().retrace) e.retrace = events_.back().retrace;
    events_.push_back(std::move(e));
  }

  bool done() const { return next_ >= events_.size(); }
  bool empty() const { return events_.empty(); }
  int64_t lastRetrace() const { return events_.empty() ? 0 : events_.back().retrace; }

  // Applies, in order, every event due at or before t; clock stands at an
  // event's due time while it is applied. The caller then moves clock to t.
  template <class Apply>
  void applyDue(Nanos& clock, Nanos t, Apply&& apply) {
    while (next_ < events_.size()) {
      Nanos due = retraceStart(events_[next_].retrace);
      if (due > t) break;
      if (due > clock) clock = due;
      apply(events_[next_++]);
    }
  }
  // The same with the machine's clock, which stands at each event's due
  // time while it is applied.
  template <class Apply>
  void applyDue(RetraceClock& clock, Nanos t, Apply&& apply) {
    Nanos at = clock.now();
    applyDue(at, t, [&](const ScriptEvent& e) {
      clock.standAt(at);
      apply(e);
    });
  }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

// What a key or mouse event does to the machine's input state; false for
// the other kinds, which each machine handles itself.
bool applyInput(const ScriptEvent& e);

}  // namespace host
