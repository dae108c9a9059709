#include "backends/headless/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qel::io {
namespace {

constexpr int64_t kCheckEvery_ns = 100'000'000;  // of virtual time
constexpr int64_t kPrintEvery_ns = 250'000'000;  // of real time
// A rate is told from at least this much real time, and from at most about twice as much, so it
// follows a run whose pace changes (music on, a video's frames).
constexpr int64_t kRateSpan_ns = 2'000'000'000;
constexpr int64_t kShortestRateSpan_ns = 500'000'000;

int64_t WallNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<double> SecondsToGo(ProgressSample from, ProgressSample now) {
  const int64_t span_ns = now.wall_ns - from.wall_ns;
  const double moved = now.share - from.share;
  if (span_ns < kShortestRateSpan_ns || moved <= 0) return std::nullopt;
  const double left = std::max(0.0, 1 - std::min(now.share, 1.0));
  return left * double(span_ns) * 1e-9 / moved;
}

std::string ProgressText(double share, double elapsed_s, std::optional<double> left_s) {
  char text[128];
  std::snprintf(text, sizeof text, "qel30g8: %3.0f%% of the run, %.1f s so far",
                std::clamp(share, 0.0, 1.0) * 100, elapsed_s);
  std::string line = text;
  if (left_s) {
    std::snprintf(text, sizeof text, ", about %.1f s to go", *left_s);
    line += text;
  }
  return line;
}

ProgressLine::ProgressLine(bool wanted, bool even_without_terminal)
    : shown_(wanted && (even_without_terminal || isatty(STDERR_FILENO))),
      to_terminal_(isatty(STDERR_FILENO)),
      next_check_ns_(shown_ ? kCheckEvery_ns : std::numeric_limits<int64_t>::max()) {}

void ProgressLine::Update(int64_t now_ns, double share) {
  if (!shown_) return;
  next_check_ns_ = now_ns + kCheckEvery_ns;
  const ProgressSample now{WallNs(), std::clamp(share, 0.0, 1.0)};
  if (!first_) first_ = rate_from_ = rate_next_ = now;
  if (now.wall_ns - rate_next_->wall_ns >= kRateSpan_ns / 2) {
    rate_from_ = rate_next_;
    rate_next_ = now;
  }
  if (now.wall_ns - last_print_wall_ns_ >= kPrintEvery_ns) Print(now);
}

void ProgressLine::Print(ProgressSample now) {
  last_print_wall_ns_ = now.wall_ns;
  const double elapsed_s = first_ ? double(now.wall_ns - first_->wall_ns) * 1e-9 : 0;
  const std::optional<double> left_s = now.share >= 1 ? std::optional<double>(0)
                                       : rate_from_   ? SecondsToGo(*rate_from_, now)
                                                      : std::nullopt;
  // On a terminal the line is rewritten in place (what is left of a longer one cleared);
  // through a pipe each state is a line.
  std::fprintf(stderr, "%s%s%s", to_terminal_ ? "\r" : "",
               ProgressText(now.share, elapsed_s, left_s).c_str(), to_terminal_ ? "\x1b[K" : "\n");
  std::fflush(stderr);
  printed_ = true;
}

void ProgressLine::End(double share, bool output_failed) {
  if (!shown_) return;
  if (printed_ && !output_failed) Print({WallNs(), std::clamp(share, 0.0, 1.0)});
  if (printed_ && to_terminal_) std::fputc('\n', stderr);
  shown_ = false;
  next_check_ns_ = std::numeric_limits<int64_t>::max();
}

}  // namespace qel::io
