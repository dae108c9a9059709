// Ivanov (a kicked rotation, no kick on the first step) and Chaotic Icon (no escape test before
// pass 11, the power loop).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "generators/chaotic_icon.h"
#include "generators/ivanov.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

IvanovParams Ivanov(float us0, float vs0, float rkh, float rq) {
  IvanovParams k;
  k.us0 = us0;
  k.vs0 = vs0;
  k.rkh = rkh;
  k.rq = rq;
  return k;
}

TEST(IvanovMap, FirstStepIsAPureClockwiseRotation) {
  const IvanovParams k = Ivanov(8, 3, 0.9f, 6);
  const IvanovRotation r = IvanovRotationOf(k.rq);
  EXPECT_FLOAT_EQ(r.th, 6.283184f / 6);
  // The kick comes from the third component, here 0, and sin 0 = 0. With an angle of about 60
  // degrees (8, 3) turns to about (6.60, -5.43).
  const IvanovPoint next = IvanovStep(k, r, {8, 3, 0});
  EXPECT_FLOAT_EQ(next.u, 8 * r.c_th + 3 * r.s_th);
  EXPECT_FLOAT_EQ(next.v, -8 * r.s_th + 3 * r.c_th);
  EXPECT_EQ(next.w, next.v);
}

TEST(IvanovMap, LaterStepsAreKickedBySinOfThePreviousV) {
  const IvanovParams k = Ivanov(8, 3, 0.9f, 6);
  const IvanovRotation r = IvanovRotationOf(k.rq);
  const IvanovPoint q{5.0f, -2.0f, -2.0f};
  // The kick is added to u before the rotation: 0.909 * 0.9 + 5, about 5.82. It therefore enters
  // both new coordinates.
  const float a = float(std::fabs(std::sin(-2.0)) * 0.9f + 5.0);
  const IvanovPoint next = IvanovStep(k, r, q);
  EXPECT_FLOAT_EQ(next.u, a * r.c_th + -2.0f * r.s_th);
  EXPECT_FLOAT_EQ(next.v, -a * r.s_th + -2.0f * r.c_th);
}

TEST(IvanovFrame, WithoutKicksTheOrbitStaysOnItsCircleForPasses101To30000) {
  GeneratorRun run("", 20);
  RunIvanov(run.p(), run.Range(), Ivanov(8, 3, 0.0f, 7.3f));
  ASSERT_EQ(run.points().size(), 29900u);
  const double radius = std::hypot(8.0, 3.0);
  // Only the single-precision rounding of the rotation moves it off the circle, slowly: a few
  // parts in a million per hundred steps.
  for (size_t n = 0; n < run.points().size(); ++n) {
    const auto& s = run.points()[n];
    // The allowance grows with the pass number, since rounding errors add up: the radius is about
    // 8.54, so pass 30000 may be off by about 0.026.
    const double drift = radius * 1e-7 * double(101 + n);
    ASSERT_NEAR(std::hypot(s.x, s.y), radius, 1e-5 + drift) << n;
  }
  EXPECT_EQ(run.points()[0].s, 5) << "passes 1..101 advanced the index";
  EXPECT_EQ(run.reads(), 30000);
}

TEST(IvanovFrame, RestartReturnsToTheStartWithoutAKickAndKeepsTheCaption) {
  const IvanovParams k = Ivanov(6, 2.5f, 0.3f, 9);
  GeneratorRun run("", 20);
  run.AfterPoint([&](size_t count) {
    if (count == 1) run.p().state.Caption = "changed";
    if (count == 50) run.p().state.RestartFlag = 1;
    if (count == 100) run.p().state.StopFlag = 1;
  });
  RunIvanov(run.p(), run.Range(), k);
  ASSERT_EQ(run.points().size(), 100u);
  const IvanovRotation r = IvanovRotationOf(k.rq);
  // The third component must start at 0, or the replay would be kicked on its first step.
  IvanovPoint q{k.us0, k.vs0, 0};
  for (int pass = 1; pass <= 150; ++pass) {
    if (pass > 100) {
      ASSERT_EQ(run.points()[pass - 101].x, q.u) << pass;
      // Each drawing contributes 50 points, passes 101 to 150, so entries 0 and 50 belong to the
      // same pass.
      ASSERT_EQ(run.points()[50 + pass - 101].x, q.u) << pass;
    }
    q = IvanovStep(k, r, q);
  }
  EXPECT_EQ(test::CaptionText(run.p()), "changed");
}

// lambda and alpha keep the defaults of IconParams; the step test reads them back from the result
// rather than repeating their values.
IconParams Icon(float n, float gamma, float omega) {
  IconParams c;
  c.n = n;
  c.gamma = gamma;
  c.omega = omega;
  return c;
}

TEST(IconMap, StepIsTheSymmetricIconMap) {
  for (float n : {3.0f, 5.0f, 9.0f}) {
    const IconParams c = Icon(n, 1.1f, 0.2f);
    const IconPoint q{0.3f, -0.4f};
    const std::complex<double> z(0.3f, -0.4f);
    // The reference is (lambda + alpha |z|^2 + i omega) z + gamma conj(z)^(n-1). For n = 3 the
    // power is (0.3 + 0.4i)^2 = -0.07 + 0.24i.
    const std::complex<double> expected = (double(c.lambda) + double(c.alpha) * std::norm(z) +
                                           std::complex<double>(0, double(c.omega))) *
                                              z +
                                          double(c.gamma) * std::pow(std::conj(z), int(n) - 1);
    const IconPoint next = IconStep(c, q);
    EXPECT_NEAR(next.x, expected.real(), 1e-6) << n;
    EXPECT_NEAR(next.y, expected.imag(), 1e-6) << n;
  }
}

TEST(IconMap, DegreesZeroOneAndTwoIterateAlike) {
  // z^(n-1) is replaced by z for all three.
  std::vector<IconPoint> orbit[3];
  for (int n = 0; n <= 2; ++n) {
    IconPoint q{kIconX0, kIconY0};
    for (int k = 0; k < 12; ++k) {
      q = IconStep(Icon(float(n), 1.2f, -0.3f), q);
      orbit[n].push_back(q);
    }
  }
  for (int n = 1; n <= 2; ++n) {
    for (size_t k = 0; k < orbit[0].size(); ++k) {
      // Exact equality is intended: the three degrees should run the same arithmetic, not merely
      // come close.
      EXPECT_EQ(orbit[n][k].x, orbit[0][k].x) << "n = " << n << ", step " << k;
      EXPECT_EQ(orbit[n][k].y, orbit[0][k].y) << "n = " << n << ", step " << k;
    }
  }
}

TEST(IconFrame, DegreesZeroOneAndTwoDrawTheSame) {
  // These degrees grow fast; a wide square lets them draw a while before they leave it.
  std::vector<std::vector<test::ShownPoint>> drawings;
  std::vector<long> reads;
  for (float n : {0.0f, 1.0f, 2.0f}) {
    GeneratorRun run("", 1e6f);
    RunChaoticIcon(run.p(), run.Range(), Icon(n, 1.2f, -0.3f));
    drawings.push_back(run.points());
    reads.push_back(run.reads());
  }
  // Three empty drawings would match each other without proving anything.
  ASSERT_FALSE(drawings[0].empty());
  for (size_t d = 1; d < drawings.size(); ++d) {
    // Equal read counts mean that the runs ended in the same pass.
    EXPECT_EQ(reads[d], reads[0]) << "n = " << d;
    ASSERT_EQ(drawings[d].size(), drawings[0].size()) << "n = " << d;
    for (size_t i = 0; i < drawings[0].size(); ++i) {
      ASSERT_EQ(drawings[d][i].x, drawings[0][i].x) << i;
      ASSERT_EQ(drawings[d][i].y, drawings[0][i].y) << i;
      ASSERT_EQ(drawings[d][i].s, drawings[0][i].s) << i;
    }
  }
}

TEST(IconFrame, NoEscapeTestBeforePass11) {
  // The start point already lies outside a square of half-width 0.005: nothing notices it
  // before pass 11, which tests the tenth iterate.
  const IconParams c = Icon(4, 1.3f, 0.1f);
  IconPoint q{kIconX0, kIconY0};
  // Pass 1 holds the start point itself, so pass p holds iterate p - 1. The assertion below makes
  // sure that this one is outside.
  for (int k = 0; k < 10; ++k) q = IconStep(c, q);
  ASSERT_TRUE(Outside(q.x, q.y, 0.005f));
  GeneratorRun run("", 0.005f);
  RunChaoticIcon(run.p(), run.Range(), c);
  EXPECT_EQ(run.reads(), 11);
  EXPECT_TRUE(run.points().empty());
}

TEST(IconFrame, ShowsFromPass101WithTheIndexAdvancedFromPass11) {
  const IconParams c = Icon(5, 1.0f, 0.1f);
  GeneratorRun run("", 1);
  run.StopAfter(500);
  RunChaoticIcon(run.p(), run.Range(), c);
  ASSERT_EQ(run.points().size(), 500u);
  IconPoint q{kIconX0, kIconY0};
  for (int pass = 1; pass <= 600; ++pass) {
    if (pass > 100) {
      ASSERT_EQ(run.points()[pass - 101].x, q.x) << pass;
      ASSERT_EQ(run.points()[pass - 101].y, q.y) << pass;
      // Passes 11 to 101 make 91 advances, so the first shown point has index 91 % 16 = 11; the
      // ten passes without an escape test do not count.
      ASSERT_EQ(run.points()[pass - 101].s, (pass - 10) % 16) << pass;
    }
    q = IconStep(c, q);
  }
}

TEST(IconFrame, AnOrbitThatBreaksDownEndsTheDrawing) {
  // Far out the cubic term overflows within a few steps; the infinite or undefined iterate counts
  // as outside once the test begins.
  const IconParams c = Icon(3, 1.4f, 0.4f);
  GeneratorRun run("", 1e30f);
  RunChaoticIcon(run.p(), run.Range(), c);
  IconPoint q{kIconX0, kIconY0};
  int pass = 1;
  for (; pass <= 30000; ++pass) {
    // Replays the run to find the pass where it ends. The escape test comes before the step, and
    // the ending pass still reads its key, so the read count equals this pass number.
    if (pass > 10 && Outside(q.x, q.y, 1e30f)) break;
    q = IconStep(c, q);
  }
  // Rules out an orbit that lasts through the whole run, where the read count would say nothing
  // about an escape.
  ASSERT_LT(pass, 30000);
  EXPECT_EQ(run.reads(), pass);
  for (const auto& s : run.points()) ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

}  // namespace
}  // namespace qel
