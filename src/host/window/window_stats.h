// Inside the host layer: what the window machine measures of its own pacing,
// written when QUORBLEX_STATS names a file (the benchmarks in bench/ read it).
// One line "name value" each:
//   presents N             images presented
//   seconds S              real time of the run, pauses left out
//   retraces N             retrace starts the game clock passed
//   lost N                 retraces given up after a stall (see CATCH_UP_LIMIT)
//   pads_plugged N         game controllers that came (a pad there at the start too)
//   sound_devices N        sound devices the stream opened (one more for each taken up)
//   pauses N, paused_seconds S        times the window was left, and for how long
//   sound_samples_while_paused N      sound made while the window was left (0)
//   late_p50_us, late_p99_us          how late the machine met each retrace start
//   key_latency_mean_us, key_latency_max_us   from taking a key from the window
//                          to the end of the first present after the game had it
//   key_to_game_mean_us, key_to_game_p99_us   from taking a key from the window
//                          to the retrace start at which the game had it
//   keys K...              every key the game was handed: its code, or 0:SCAN
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/pc/machine.h"

namespace host {

class PacingStats {
 public:
  void met(Nanos late) { lateness_.push_back(late); }
  void lost(int64_t retraces) { lost_ += retraces; }
  void padPlugged() { ++pads_; }
  void paused(Nanos away, int64_t samplesMeanwhile) {
    ++pauses_;
    pausedFor_ += away;
    soundWhilePaused_ += samplesMeanwhile;
  }
  void keyTaken(Nanos real) { waiting_.push_back(real); }
  // The oldest key taken reached the game (and was this one) at real time real.
  void keyDelivered(uint8_t ascii, uint8_t scan, Nanos real) {
    keys_.push_back(ascii ? std::to_string(ascii) : "0:" + std::to_string(scan));
    keyReached(real);
  }
  // The oldest key taken reached what stands for the game (the benchmark's floor).
  void keyReached(Nanos real) {
    if (waiting_.empty()) return;
    toGame_.push_back(real - waiting_.front());
    delivered_.push_back(waiting_.front());
    waiting_.pop_front();
  }
  void presented(Nanos real) {
    ++presents_;
    for (Nanos taken : delivered_) latencies_.push_back(real - taken);
    delivered_.clear();
  }

  void write(const char* path, Nanos seconds, int soundDevices = 0) const {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return;
    std::fprintf(f, "presents %lld\n", static_cast<long long>(presents_));
    std::fprintf(f, "seconds %.3f\n", seconds / 1e9);
    std::fprintf(f, "retraces %zu\n", lateness_.size());
    std::fprintf(f, "lost %lld\n", static_cast<long long>(lost_));
    std::fprintf(f, "pads_plugged %lld\n", static_cast<long long>(pads_));
    std::fprintf(f, "sound_devices %d\n", soundDevices);
    std::fprintf(f, "pauses %lld\n", static_cast<long long>(pauses_));
    std::fprintf(f, "paused_seconds %.3f\n", pausedFor_ / 1e9);
    std::fprintf(f, "sound_samples_while_paused %lld\n", static_cast<long long>(soundWhilePaused_));
    std::fprintf(f, "late_p50_us %.1f\n", percentile(lateness_, 50) / 1e3);
    std::fprintf(f, "late_p99_us %.1f\n", percentile(lateness_, 99) / 1e3);
    double sum = 0;
    Nanos most = 0;
    for (Nanos l : latencies_) {
      sum += static_cast<double>(l);
      most = std::max(most, l);
    }
    std::fprintf(f, "key_latency_mean_us %.1f\n",
                 latencies_.empty() ? 0.0 : sum / static_cast<double>(latencies_.size()) / 1e3);
    std::fprintf(f, "key_latency_max_us %.1f\n", most / 1e3);
    double toGame = 0;
    for (Nanos l : toGame_) toGame += static_cast<double>(l);
    std::fprintf(f, "key_to_game_mean_us %.1f\n",
                 toGame_.empty() ? 0.0 : toGame / static_cast<double>(toGame_.size()) / 1e3);
    std::fprintf(f, "key_to_game_p99_us %.1f\n", percentile(toGame_, 99) / 1e3);
    std::string keys;
    for (const std::string& k : keys_) keys += " " + k;
    std::fprintf(f, "keys%s\n", keys.c_str());
    std::fclose(f);
  }

 private:
  static double percentile(std::vector<Nanos> values, int p) {
    if (values.empty()) return 0;
    std::size_t k = (values.size() - 1) * static_cast<std::size_t>(p) / 100;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return static_cast<double>(values[k]);
  }

  int64_t presents_ = 0;
  int64_t lost_ = 0;
  int64_t pauses_ = 0;
  int64_t pads_ = 0;
  Nanos pausedFor_ = 0;
  int64_t soundWhilePaused_ = 0;
  std::vector<Nanos> lateness_;
  std::deque<Nanos> waiting_;
  std::vector<Nanos> delivered_;
  std::vector<Nanos> latencies_;
  std::vector<Nanos> toGame_;
  std::vector<std::string> keys_;
};

}  // namespace host
