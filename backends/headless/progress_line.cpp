#include "backends/headless/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qel::platform {
namespace {

constexpr int64_t kCheckEvery_ns = 100'000'000;  // of virtual time
constexpr int64_t kPrintEvery_ns = 250'000'000;  // of real time

int64_t WallNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

ProgressLine::ProgressLine(bool wanted, bool even_without_terminal)
    : shown_(wanted && (even_without_terminal || isatty(STDERR_FILENO))),
      to_terminal_(isatty(STDERR_FILENO)),
      next_check_ns_(shown_ ? kCheckEvery_ns : std::numeric_limits<int64_t>::max()),
      start_wall_ns_(WallNs()) {}

void ProgressLine::Update(int64_t now_ns, double share) {
  if (!shown_) return;
  next_check_ns_ = now_ns + kCheckEvery_ns;
  const int64_t wall = WallNs();
  if (wall - last_print_wall_ns_ >= kPrintEvery_ns) Print(share, wall);
}

void ProgressLine::Print(double share, int64_t wall_ns) {
  last_print_wall_ns_ = wall_ns;
  const double done = std::clamp(share, 0.0, 1.0);
  const double elapsed_s = double(wall_ns - start_wall_ns_) * 1e-9;
  const double left_s = done > 0 ? elapsed_s * (1 - done) / done : 0;
  // On a terminal the line is rewritten in place; through a pipe each state is a line.
  std::fprintf(stderr, "%sqel30g8: %3.0f%% of the run, %.1f s so far, about %.1f s to go%s",
               to_terminal_ ? "\r" : "", done * 100, elapsed_s, left_s,
               to_terminal_ ? "   " : "\n");
  std::fflush(stderr);
  printed_ = true;
}

void ProgressLine::End(double share) {
  if (!shown_) return;
  if (printed_) {
    Print(share, WallNs());
    if (to_terminal_) std::fputc('\n', stderr);
  }
  shown_ = false;
  next_check_ns_ = std::numeric_limits<int64_t>::max();
}

}  // namespace qel::platform
