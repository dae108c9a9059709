// The run's own clock, for the backends that keep it instead of real time (headless, the web
// page): a keyboard read takes one period after the previous read, a sound or a wait adds its
// own time. So the same options give the same run on either.
#pragma once

#include <algorithm>
#include <cstdint>

#include "backends/common/wall_clock.h"
#include "session/command_line.h"

namespace qel::io {

class VirtualReadClock {
 public:
  // Unpaced reads (--speed max) still move the clock a little, so that waits in the key script
  // and the time limit end even when nothing sounds: a million reads make a virtual second.
  static constexpr int64_t kUnpacedReadStep_ns = 1000;
  // The shortest read a journal's pace can say (that of --speed 1000000000).
  static constexpr int64_t kShortestRead_ns = 1;

  // unpaced_ns: what a read takes at --speed max.
  explicit VirtualReadClock(const Options& options, int64_t unpaced_ns = kUnpacedReadStep_ns)
      : VirtualReadClock(PeriodNs(options, unpaced_ns)) {}
  explicit VirtualReadClock(int64_t period_ns)
      : period_ns_(period_ns),
        last_read_ns_(-period_ns_) {}  // the first read may take place at once

  // What a keyboard read takes at the options' --speed.
  static int64_t PeriodNs(const Options& options, int64_t unpaced_ns = kUnpacedReadStep_ns) {
    return options.speed_max ? unpaced_ns : NsFromSeconds(1.0 / options.speed);
  }

  // Nanoseconds since the start of the run.
  int64_t now_ns() const { return now_ns_; }
  double now_s() const { return double(now_ns_) * 1e-9; }
  int64_t period_ns() const { return period_ns_; }

  // A read takes place no sooner than one period after the previous one.
  void Read() {
    if (now_ns_ < last_read_ns_ + period_ns_) now_ns_ = last_read_ns_ + period_ns_;
    last_read_ns_ = now_ns_;
  }
  // count reads one after the other, with nothing between them.
  void Read(int64_t count) {
    if (count <= 0) return;
    now_ns_ = NowAfterReads(count);
    last_read_ns_ = now_ns_;
  }
  // The clock after count such reads.
  int64_t NowAfterReads(int64_t count) const {
    if (count <= 0) return now_ns_;
    return std::max(now_ns_, last_read_ns_ + period_ns_) + (count - 1) * period_ns_;
  }
  // Time that passes besides the reads: a sound's duration, a wait.
  void Advance(int64_t ns) { now_ns_ += ns; }
  // Time passes up to at_ns, if it is not there already.
  void AdvanceTo(int64_t at_ns) { now_ns_ = std::max(now_ns_, at_ns); }
  // A wait for a key is a read that lasts: it ends at end_ns, and the next read comes a period
  // after that.
  void EndWait(int64_t end_ns) {
    now_ns_ = end_ns;
    last_read_ns_ = end_ns;
  }

 private:
  const int64_t period_ns_;
  int64_t last_read_ns_;
  int64_t now_ns_ = 0;
};

}  // namespace qel::io
