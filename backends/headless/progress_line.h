// A line on standard error, rewritten in place, saying how far a long headless run has come:
// the share of the run done, the time it took so far and the time still to go. Only where
// standard error is a terminal, unless asked for anyway (a parent reading it through a pipe).
#pragma once

#include <cstdint>

namespace qel::platform {

class ProgressLine {
 public:
  ProgressLine(bool wanted, bool even_without_terminal);

  // When it wants to look again, on the virtual clock.
  int64_t next_check_ns() const { return next_check_ns_; }
  // share: of the run done, 0 to 1.
  void Update(int64_t now_ns, double share);
  // The last state of the line, ended, so what follows starts on a line of its own.
  void End(double share);

 private:
  void Print(double share, int64_t wall_ns);

  bool shown_;
  bool to_terminal_;
  bool printed_ = false;
  int64_t next_check_ns_;
  int64_t start_wall_ns_;
  int64_t last_print_wall_ns_ = 0;
};

}  // namespace qel::platform
