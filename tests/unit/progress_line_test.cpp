// The progress line's estimate: the time to go at the pace measured lately, never a guess from the
// start-up or from a span too short to tell a pace.
#include "backends/headless/progress_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qel::io {
namespace {

constexpr int64_t kSecond_ns = 1'000'000'000;

TEST(ProgressLine, TimeToGoFollowsTheMeasuredRate) {
  struct Case {
    const char* what;
    ProgressSample from, now;
    std::optional<double> left_s;
  };
  const Case cases[] = {
      {"a steady pace: 10 % a second, 60 % to go", {0, 0.2}, {2 * kSecond_ns, 0.4}, 6.0},
      // A replay that sped up: only the recent stretch counts, however slow the start was.
      {"fast lately", {10 * kSecond_ns, 0.5}, {11 * kSecond_ns, 0.95}, 0.05 / 0.45},
      {"done", {0, 0.5}, {kSecond_ns, 1.0}, 0.0},
      {"a share over 1 is done", {0, 0.5}, {kSecond_ns, 1.2}, 0.0},
      {"nothing moved: no rate", {0, 0.3}, {3 * kSecond_ns, 0.3}, std::nullopt},
      {"gone back: no rate", {0, 0.3}, {kSecond_ns, 0.2}, std::nullopt},
      {"too short to tell", {0, 0.0}, {kSecond_ns / 10, 0.01}, std::nullopt},
      {"the same moment", {kSecond_ns, 0.1}, {kSecond_ns, 0.2}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> left = SecondsToGo(c.from, c.now);
    ASSERT_EQ(left.has_value(), c.left_s.has_value()) << c.what;
    if (left) {
      EXPECT_NEAR(*left, *c.left_s, 1e-9) << c.what;
    }
  }
}

TEST(ProgressLine, TextSaysTheEstimateOnlyWhenThereIsOne) {
  struct Case {
    double share, elapsed_s;
    std::optional<double> left_s;
    std::string text;
  };
  const Case cases[] = {
      {0.42, 3.14, 4.25, "qel30g8:  42% of the run, 3.1 s so far, about 4.2 s to go"},
      {0.0, 0.0, std::nullopt, "qel30g8:   0% of the run, 0.0 s so far"},
      {1.0, 12.0, 0.0, "qel30g8: 100% of the run, 12.0 s so far, about 0.0 s to go"},
      {1.5, 1.0, std::nullopt, "qel30g8: 100% of the run, 1.0 s so far"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.share, c.elapsed_s, c.left_s), c.text);
}

}  // namespace
}  // namespace qel::io
