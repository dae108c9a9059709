// KAM Torus: 1840 start values in single precision, orbit tails, escape after the map step, symbol
// index 1..15.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/kam_torus.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;
using test::ShownPoint;

std::vector<float> StartValues() {
  std::vector<float> r;
  for (float v = kKamFirstStart; v <= kKamLastStart; v = v + kKamStartStep) r.push_back(v);
  return r;
}

struct Expected {
  std::vector<ShownPoint> shown;
  long reads = 0;  // one per map step, up to and including the escaping one
};

// What a drawing shows: the steps 101..150 of each orbit until the first iterate outside.
Expected Drawing(const KamParams& k, float range) {
  Expected e;
  int16_t j = 0;
  for (float r : StartValues()) {
    KamPoint q = KamStart(r);
    for (int i = 0; i <= 150; ++i) {
      ++e.reads;
      q = KamStep(k, q);
      if (Outside(q.x, q.y, range)) return e;
      j = NextSymbol(j);
      if (j == 0) j = 1;
      if (i > 100) e.shown.push_back({q.x, q.y, j});
    }
  }
  return e;
}

const KamParams kParams{1.3f, 1.0f};

TEST(KamTorus, StartValuesRunFromMinus1Point2In1840SinglePrecisionSteps) {
  const std::vector<float> r = StartValues();
  ASSERT_EQ(r.size(), 1840u);
  EXPECT_EQ(r.front(), -1.2f);
  EXPECT_NEAR(r.back(), 7.99513, 1e-5);
  EXPECT_LT(r.back(), 8.0f);
}

TEST(KamTorus, StepIsTheRotationOfTheQuadraticMap) {
  // With F = 1: (x, y) -> rotation by a of (x, y - x^2).
  const KamParams k{0.7f, 1.0f};
  const KamPoint q{0.3f, -0.2f};
  const KamPoint next = KamStep(k, q);
  const double c = std::cos(0.7f), s = std::sin(0.7f), yy = -0.2 - 0.09;
  EXPECT_FLOAT_EQ(next.x, float(c * 0.3 - s * yy));
  EXPECT_FLOAT_EQ(next.y, float(s * 0.3 + c * yy));
  // F scales y in the second coordinate only.
  const KamPoint scaled = KamStep({0.7f, 1.1f}, q);
  EXPECT_EQ(scaled.x, next.x);
  EXPECT_FLOAT_EQ(scaled.y, float(s * 0.3 - (0.09 - 1.1 * -0.2) * c));
}

TEST(KamTorus, ShowsOrbitTailsUntilTheFirstEscapeEndsTheDrawing) {
  const Expected e = Drawing(kParams, 1);
  ASSERT_GT(e.shown.size(), 100u) << "several orbits before the first escape";
  GeneratorRun run("", 1);
  RunKamTorus(run.p(), run.Range(), kParams);
  ASSERT_EQ(run.points().size(), e.shown.size());
  for (size_t n = 0; n < e.shown.size(); ++n) {
    ASSERT_EQ(run.points()[n].x, e.shown[n].x) << n;
    ASSERT_EQ(run.points()[n].y, e.shown[n].y) << n;
    ASSERT_EQ(run.points()[n].s, e.shown[n].s) << n;
    ASSERT_NE(run.points()[n].s, 0) << n;
  }
  EXPECT_EQ(run.reads(), e.reads);
  EXPECT_EQ(e.reads % 151 == 0, false) << "the escape came inside an orbit";
}

TEST(KamTorus, RestartRebuildsTheCaptionAndStartsFromTheFirstOrbit) {
  const Expected e = Drawing(kParams, 1);
  GeneratorRun run("wait:270 Enter", 1);
  run.AfterPoint([&](size_t count) {
    if (count == 1) run.p().state.Caption = "changed";
  });
  RunKamTorus(run.p(), run.Range(), kParams);
  // Orbit 1 starts at read 151, so read 270 is its step 119: orbit 0 showed its steps 101..150
  // and orbit 1 its steps 101..119 before the restart.
  const size_t before = 50 + 19;
  ASSERT_EQ(run.points().size(), before + e.shown.size());
  for (size_t n = 0; n < e.shown.size(); ++n) {
    ASSERT_EQ(run.points()[before + n].x, e.shown[n].x) << n;
    ASSERT_EQ(run.points()[before + n].y, e.shown[n].y) << n;
  }
  EXPECT_EQ(test::CaptionText(run.p()), "KAM Torus fractal; a = 1.3; F = 1");
}

TEST(KamTorus, StopEndsBothLoopsAfterThisStep) {
  // Read 261 is step 110 of orbit 1.
  GeneratorRun run("wait:261 Space", 1);
  RunKamTorus(run.p(), run.Range(), kParams);
  EXPECT_EQ(run.reads(), 262);
  EXPECT_EQ(run.points().size(), 50u + 10u);
}

}  // namespace
}  // namespace qel
