// A line on standard error, rewritten in place, saying how far a long headless run has come:
// the share of the run done, the time it took so far and the time still to go. Only when
// standard error is a terminal; otherwise it says nothing.
#pragma once

#include <cstdint>

namespace qel::platform {

class ProgressLine {
 public:
  // A run of total_ns on the virtual clock.
  explicit ProgressLine(int64_t total_ns);

  bool shown() const { return shown_; }
  // When it wants to look again, on the virtual clock.
  int64_t next_check_ns() const { return next_check_ns_; }
  void Update(int64_t now_ns);
  // The last state of the line, ended, so what follows starts on a line of its own.
  void End(int64_t now_ns);

 private:
  void Print(int64_t now_ns, int64_t wall_ns);

  bool shown_;
  bool printed_ = false;
  int64_t total_ns_;
  int64_t next_check_ns_;
  int64_t start_wall_ns_;
  int64_t last_print_wall_ns_ = 0;
};

}  // namespace qel::platform
