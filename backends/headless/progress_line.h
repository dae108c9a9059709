// A line on standard error, rewritten in place, saying how far a long headless run has come:
// the share of the run done, the time it took so far and the time still to go. Only where
// standard error is a terminal, unless asked for anyway (a parent reading it through a pipe).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::io {

// How far the run had come at a moment of real time.
struct ProgressSample {
  int64_t wall_ns = 0;
  double share = 0;  // of the run done, 0 to 1
};

// The time still to go at the rate measured from `from` to `now`: nullopt while that span is
// too short or nothing has moved in it to tell a rate.
std::optional<double> SecondsToGo(ProgressSample from, ProgressSample now);

// "qel30g8:  42% of the run, 3.1 s so far, about 4.2 s to go" (without the last part when no
// rate is known yet).
std::string ProgressText(double share, double elapsed_s, std::optional<double> left_s);

class ProgressLine {
 public:
  ProgressLine(bool wanted, bool even_without_terminal);

  // When it wants to look again, on the virtual clock.
  int64_t next_check_ns() const { return next_check_ns_; }
  // share: of the run done, 0 to 1.
  void Update(int64_t now_ns, double share);
  // The last state of the line, ended, so what follows starts on a line of its own. A run whose
  // output failed says no last state: its share is no progress towards anything.
  void End(double share, bool output_failed);

 private:
  void Print(ProgressSample now);

  bool shown_;
  bool to_terminal_;
  bool printed_ = false;
  int64_t next_check_ns_;
  // The rate is measured over the last stretch of real time: from the older of two samples, the
  // newer one taking its place every half stretch. The first is the first look, so the start
  // (the title program, opening files) is not counted as the run's pace.
  std::optional<ProgressSample> first_, rate_from_, rate_next_;
  int64_t last_print_wall_ns_ = 0;
};

}  // namespace qel::io
