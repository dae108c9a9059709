// Seahorse: 5 rows of 20 columns in single precision, 59 steps per orbit, the shifted point and
// the extra symbol-index advances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/generators.h"
#include "generators/seahorse.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;
using test::ShownPoint;

std::vector<float> Columns() {
  std::vector<float> v;
  for (float c = kSeahorseColumnFirst; c <= kSeahorseColumnLast; c = c + kSeahorseColumnStep) {
    v.push_back(c);
  }
  return v;
}

struct Expected {
  std::vector<ShownPoint> shown;
  long reads = 0;
};

// A drawing that starts with symbol index j (before its restart-point advance), until the first
// shifted point outside.
Expected Drawing(const SeahorseParams& h, float range, int16_t j = 0) {
  Expected e;
  j = NextSymbol(j);
  if (j == 0) j = 1;
  for (float u : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
    j = NextSymbol(j);
    if (j == 0) j = 1;
    for (float v : Columns()) {
      SeahorsePoint q{u, v};
      for (int step = 0; step < 59; ++step) {
        const float t = 1.0f + 0.5f * step;
        ++e.reads;
        const float X = q.x - 2, Y = q.y - 2;
        if (Outside(X, Y, range)) return e;
        if (step > 0) {
          j = NextSymbol(j);
          e.shown.push_back({X, Y, j});
        }
        q = SeahorseStep(h, h.Lambda, q, t);
      }
    }
  }
  return e;
}

void ExpectShown(const std::vector<ShownPoint>& got, size_t at,
                 const std::vector<ShownPoint>& want) {
  ASSERT_GE(got.size(), at + want.size());
  for (size_t n = 0; n < want.size(); ++n) {
    ASSERT_EQ(got[at + n].x, want[n].x) << n;
    ASSERT_EQ(got[at + n].y, want[n].y) << n;
    ASSERT_EQ(got[at + n].s, want[n].s) << n;
  }
}

TEST(SeahorseLoops, TwentyColumnsThatNeverReachOne) {
  const std::vector<float> v = Columns();
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v.front(), -1.0f);
  EXPECT_NEAR(v.back(), 0.9000002, 1e-7);
  EXPECT_NE(v.back(), 0.9f);
}

TEST(SeahorseMap, RippleAndTheDriftingStep) {
  EXPECT_FLOAT_EQ(Ripple(0.5f), float(std::sin(std::sin(1.5) + 0.5)));
  const SeahorseParams h{0.7f, 0.1f};
  const SeahorsePoint q{0.3f, -0.4f};
  const SeahorsePoint next = SeahorseStep(h, h.Lambda, q, 2.5f);
  EXPECT_FLOAT_EQ(next.x, float(0.25 + (0.9 * 0.3 - 0.7 * Ripple(0.7f * -0.4f))));
  EXPECT_FLOAT_EQ(next.y, float(0.25 + (0.8 * -0.4 - 0.7 * Ripple(0.6f * 0.3f))));
}

// Each value goes through memory as a float, so no compiler can keep the wider one.
float Stored(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}

// The step keeps every single-precision rounding: the two Ripple results, side by side, are what
// a vectorizer once widened again without rounding them first (one step in thirteen differed).
TEST(SeahorseMap, EveryStepRoundsEachStoredValue) {
  const SeahorseParams h{0.7f, 0.1f};
  auto ripple = [](float s) { return Stored(std::sin(std::sin(double(s) * 3) + s)); };
  long steps = 0;
  for (float u = -1; u <= 1; u += 0.0625f) {
    for (float v = -1; v <= 1; v += 0.0625f) {
      SeahorsePoint q{u, v};
      for (float t = 1; t <= 30; t += 0.5f, ++steps) {
        const double drift = double(h.ee) * t, L = h.Lambda;
        const double x_old = q.x, y_old = q.y;
        const float x = Stored(drift + (double(0.9f) * x_old - L * ripple(Stored(0.7f * y_old))));
        const float y = Stored(drift + (double(0.8f) * y_old - L * ripple(Stored(0.6f * x_old))));
        const SeahorsePoint next = SeahorseStep(h, h.Lambda, q, t);
        ASSERT_EQ(next.x, x) << "from (" << q.x << ", " << q.y << ") at t = " << t;
        ASSERT_EQ(next.y, y) << "from (" << q.x << ", " << q.y << ") at t = " << t;
        q = next;
      }
    }
  }
  EXPECT_EQ(steps, 33 * 33 * 59);
}

TEST(SeahorseMap, WithoutDriftTheStepDoesNotDependOnTime) {
  const SeahorseParams h{0.9f, 0.0f};
  const SeahorsePoint q{0.6f, 0.2f};
  const SeahorsePoint early = SeahorseStep(h, h.Lambda, q, 1.0f);
  const SeahorsePoint late = SeahorseStep(h, h.Lambda, q, 29.5f);
  EXPECT_EQ(early.x, late.x);
  EXPECT_EQ(early.y, late.y);
}

TEST(SeahorseFrame, AFullDrawingMakes5900StepsAndShows5800Points) {
  const SeahorseParams h{0.3f, 0.0f};  // stays within |x|, |y| <= 3
  const Expected e = Drawing(h, 6);
  ASSERT_EQ(e.reads, 5900);
  ASSERT_EQ(e.shown.size(), 5800u);
  GeneratorRun run("", 6);
  RunSeahorse(run.p(), run.Range(), h);
  ExpectShown(run.points(), 0, e.shown);
  EXPECT_EQ(run.points().size(), 5800u);
  EXPECT_EQ(run.reads(), 5900);
  // Row 1 starts from index 2 (restart point 1, row 2); a shown point may have index 0.
  EXPECT_EQ(run.points()[0].s, 3);
  bool zero = false;
  for (const auto& s : run.points()) zero = zero || s.s == 0;
  EXPECT_TRUE(zero);
}

TEST(SeahorseFrame, AnEscapeEndsAllThreeLoops) {
  const SeahorseParams h{0.9f, 0.02f};
  const Expected e = Drawing(h, 6);
  ASSERT_LT(e.reads, 5900) << "this drawing leaves the picture";
  ASSERT_GT(e.reads, 5 * 59) << "after some whole orbits";
  GeneratorRun run("", 6);
  RunSeahorse(run.p(), run.Range(), h);
  ExpectShown(run.points(), 0, e.shown);
  EXPECT_EQ(run.points().size(), e.shown.size());
  EXPECT_EQ(run.reads(), e.reads);
}

TEST(SeahorseFrame, RestartAdvancesTheIndexAndStartsFromTheFirstRow) {
  const SeahorseParams h{0.3f, 0.0f};
  GeneratorRun run("", 6);
  run.AfterPoint([&](size_t count) {
    if (count == 100) {
      run.p().state.Caption = "changed";
      run.p().state.RestartFlag = 1;
    }
  });
  RunSeahorse(run.p(), run.Range(), h);
  // The restart came with the index of point 100.
  const int16_t j = run.points()[99].s;
  ExpectShown(run.points(), 100, Drawing(h, 6, j).shown);
  EXPECT_EQ(test::CaptionText(run.p()), "Seahorse fractal; Lambda = .3; ee = 0");
}

}  // namespace
}  // namespace qel
