/*
 * Drives the input event queue with hand-made key events and a local clock, without a machine.
 * Events are added with a retrace number, and applyDue then hands those due by a given time to a
 * callback, moving the clock as it goes. The recorded keys and times show the order and the moment
 * of each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/input/event_queue.h"

namespace {

host::ScriptEvent key(int64_t retrace, uint8_t ascii) {
  host::ScriptEvent e;
  e.retrace = retrace;
  e.ascii = ascii;
  return e;
}

// Both machines hand input over through this queue: what is applied, and
// where the clock stands meanwhile, decides whether a run replays exactly.
TEST(EventQueue, AppliesEachEventAtItsRetraceStartInOrder) {
  host::EventQueue q;
  q.add(key(3, 'a'));
  q.add(key(3, 'b'));
  q.add(key(5, 'c'));
  std::vector<std::pair<uint8_t, host::Nanos>> seen;
  host::Nanos clock = 0;
  // Holds the clock by reference, so each entry records where the clock stood when its event was
  // applied.
  auto apply = [&](const host::ScriptEvent& e) { seen.push_back({e.ascii, clock}); };

  q.applyDue(clock, host::retraceStart(3) - 1, apply);
  EXPECT_TRUE(seen.empty()) << "nothing is applied before its retrace starts";
  q.applyDue(clock, host::retraceStart(4), apply);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(uint8_t('a'), host::retraceStart(3)));
  EXPECT_EQ(seen[1].first, 'b') << "events of one retrace keep their order";
  EXPECT_FALSE(q.done());
  q.applyDue(clock, host::retraceStart(5), apply);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(q.done());
  EXPECT_EQ(q.lastRetrace(), 5);
}

TEST(EventQueue, AnEventAddedForAnEarlierRetraceWaitsBehindTheLast) {
  host::EventQueue q;
  q.add(key(7, 'a'));
  q.add(key(2, 'b'));
  host::Nanos clock = 0;
  std::vector<uint8_t> seen;
  // Retrace 2 has long passed, yet 'b' stays behind 'a' because the queue keeps the order of
  // adding.
  q.applyDue(clock, host::retraceStart(6), [&](const host::ScriptEvent& e) { seen.push_back(e.ascii); });
  EXPECT_TRUE(seen.empty());
  q.applyDue(clock, host::retraceStart(7), [&](const host::ScriptEvent& e) { seen.push_back(e.ascii); });
  EXPECT_EQ(seen, (std::vector<uint8_t>{'a', 'b'}));
}

}  // namespace
