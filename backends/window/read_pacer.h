// Keeps keyboard reads at most a given number per second: the clock is looked at once per batch of
// reads, and when the reads are ahead the caller sleeps. Time lost elsewhere (a long note, a pause)
// is never caught up. Pure arithmetic on the caller's clock, so it can be checked without waiting.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qel::io {

class ReadPacer {
 public:
  // Being late by more than this starts the count afresh instead of hurrying.
  static constexpr int64_t kSlack_ns = 5'000'000;

  ReadPacer(double reads_per_second, bool unpaced)
      : unpaced_(unpaced), period_ns_(unpaced ? 0 : 1e9 / reads_per_second) {}

  // Reads between two looks at the clock: about a millisecond's worth, and some when unpaced.
  int64_t batch() const {
    if (unpaced_) return 1024;
    return std::clamp<int64_t>(int64_t(1e6 / period_ns_), 1, 1024);
  }

  // A batch of reads has been made by now_ns: returns the moment until which to sleep (now_ns or
  // earlier when there is nothing to wait for).
  int64_t Account(int64_t reads, int64_t now_ns) {
    if (unpaced_) return now_ns;
    if (base_ns_ == kUnset) base_ns_ = now_ns;
    reads_ += reads;
    double allowed_ns = double(base_ns_) + double(reads_) * period_ns_;
    if (allowed_ns > double(now_ns)) return int64_t(allowed_ns);
    if (double(now_ns) - allowed_ns > double(kSlack_ns)) {
      base_ns_ = now_ns;
      reads_ = 0;
    }
    return now_ns;
  }

 private:
  static constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();
  bool unpaced_;
  double period_ns_;
  int64_t base_ns_ = kUnset;
  int64_t reads_ = 0;
};

}  // namespace qel::io
