/*
 * Shows a run's progress by two clocks. The virtual clock says when Update is due to look at real
 * time, and real time says whether a new line is printed, so a fast run is not slowed by its own
 * reporting. When the line is not shown, the next check lies at the largest int64_t and Update
 * returns at once.
 */
#include "platform/headless/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qel::platform {
namespace {

constexpr int64_t kCheckEvery_ns = 100'000'000;       // of virtual time
constexpr int64_t kPrintEvery_ns = 250'000'000;       // of real time

int64_t WallNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

ProgressLine::ProgressLine(int64_t total_ns)
    : shown_(isatty(STDERR_FILENO) && total_ns > 0),
      total_ns_(total_ns),
      next_check_ns_(shown_ ? kCheckEvery_ns : std::numeric_limits<int64_t>::max()),
      start_wall_ns_(WallNs()) {}

void ProgressLine::Update(int64_t now_ns) {
  if (!shown_) return;
  next_check_ns_ = now_ns + kCheckEvery_ns;
  const int64_t wall = WallNs();
  if (wall - last_print_wall_ns_ >= kPrintEvery_ns) Print(now_ns, wall);
}

void ProgressLine::Print(int64_t now_ns, int64_t wall_ns) {
  last_print_wall_ns_ = wall_ns;
  const double done = std::clamp(double(now_ns) / double(total_ns_), 0.0, 1.0);
  const double elapsed_s = double(wall_ns - start_wall_ns_) * 1e-9;
  // Assumes the rest runs at the average pace so far: a quarter done after 2 s gives 2 * 0.75 /
  // 0.25 = 6 s to go. Nothing done yet would divide by zero, hence 0.
  const double left_s = done > 0 ? elapsed_s * (1 - done) / done : 0;
  std::fprintf(stderr, "\rqel30g8: %3.0f%% of the run, %.1f s so far, about %.1f s to go   ",
               done * 100, elapsed_s, left_s);
  std::fflush(stderr);
  printed_ = true;
}

void ProgressLine::End(int64_t now_ns) {
  if (!shown_) return;
  // A run too short to have printed anything ends without a line.
  if (printed_) {
    Print(now_ns, WallNs());
    std::fputc('\n', stderr);
  }
  shown_ = false;
  next_check_ns_ = std::numeric_limits<int64_t>::max();
}

}  // namespace qel::platform
