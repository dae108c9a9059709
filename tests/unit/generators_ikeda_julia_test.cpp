// Ikeda attractor (the shown point shifted by -1) and Julia (inverse iteration with its three
// square-root branches, the 0.5 of pass 0 and the random sign).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "generators/ikeda.h"
#include "generators/julia.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

TEST(IkedaMap, StepIsTheRingCavityMap) {
  const IkedaParams k{0.4f, 0.9f, 6.0f};
  const IkedaPoint q{0.3f, -0.2f};
  const std::complex<double> z(0.3f, -0.2f);
  // |z|^2 = 0.13, so the angle is 0.4 - 6 / 1.13, about -4.91 radians.
  const double t = 0.4f - 6.0 / (1 + std::norm(z));
  const std::complex<double> expected =
      1.0 + double(0.9f) * z * std::exp(std::complex<double>(0, t));
  const IkedaPoint next = IkedaStep(k, q);
  EXPECT_NEAR(next.x, expected.real(), 1e-6);
  EXPECT_NEAR(next.y, expected.imag(), 1e-6);
  const IkedaPoint shown = IkedaShown(next);
  // The shift by 1 applies to the shown x only; the iteration itself goes on with the unshifted
  // point.
  EXPECT_EQ(shown.x, next.x - 1.0f);
  EXPECT_EQ(shown.y, next.y);
}

TEST(IkedaMap, WithoutNonlinearPhaseTheOrbitSpiralsIntoOneFixedPoint) {
  const IkedaParams k{0.8f, 0.95f, 0.0f};
  IkedaPoint q{kIkedaX0, kIkedaY0};
  for (int n = 0; n < 2000; ++n) q = IkedaStep(k, q);
  // With the third parameter 0 the angle stays at 0.8 and the map is linear, z -> 1 + m z with |m|
  // = 0.95. Its fixed point is 1 / (1 - m), and 0.95^2000 is below 1e-44, so the start point no
  // longer matters.
  const std::complex<double> fixed = 1.0 / (1.0 - double(0.95f) * std::polar(1.0, double(0.8f)));
  EXPECT_NEAR(q.x, fixed.real(), 1e-5);
  EXPECT_NEAR(q.y, fixed.imag(), 1e-5);
}

TEST(IkedaFrame, PassZeroTestsTheShiftedStartPoint) {
  // (0.1, 0.1) is shown as (-0.9, 0.1): outside a square of half-width 0.5, inside one of 1.
  GeneratorRun narrow("", 0.5f);
  RunIkeda(narrow.p(), narrow.Range(), {0.5f, 0.95f, 14.0f});
  // The escaping pass still reads its key, hence one read rather than none.
  EXPECT_EQ(narrow.reads(), 1);
  EXPECT_TRUE(narrow.points().empty());
}

TEST(IkedaFrame, ShowsTheShiftedOrbitFromPass101AndRestartsWithoutANewCaption) {
  const IkedaParams k{0.4f, 0.9f, 6.0f};
  GeneratorRun run("", 3);
  run.AfterPoint([&](size_t count) {
    if (count == 1) run.p().state.Caption = "changed";
    if (count == 300) run.p().state.RestartFlag = 1;
    if (count == 310) run.p().state.StopFlag = 1;
  });
  RunIkeda(run.p(), run.Range(), k);
  std::vector<IkedaPoint> shown;
  IkedaPoint q{kIkedaX0, kIkedaY0};
  for (int pass = 0; pass <= 400; ++pass) {
    shown.push_back(IkedaShown(q));
    q = IkedaStep(k, q);
  }
  EXPECT_EQ(shown[0].x, -0.9f);
  EXPECT_EQ(shown[0].y, 0.1f);
  ASSERT_EQ(run.points().size(), 310u);
  for (int n = 0; n < 310; ++n) {
    // The first drawing shows 300 points, passes 101 to 400; n = 300 to 309 come after the restart
    // and repeat passes 101 to 110.
    const int pass = 101 + n % 300;
    ASSERT_EQ(run.points()[n].x, shown[pass].x) << n;
    ASSERT_EQ(run.points()[n].y, shown[pass].y) << n;
  }
  EXPECT_EQ(run.points()[0].s, 6);
  EXPECT_EQ(test::CaptionText(run.p()), "changed");
}

const JuliaParams kC{0.3f, -0.2f};

TEST(JuliaMap, ZeroBranchGivesTheRootZero) {
  // z equals c, so the number under the root is 0.
  const JuliaPoint root = JuliaRoot(kC, {0.3f, -0.2f});
  EXPECT_EQ(root.x, 0.0f);
  EXPECT_EQ(root.y, 0.0f);
}

TEST(JuliaMap, PrincipalRootOnEachBranch) {
  // The branch depends on w = z - c. The first entry gives w = 0.5i, with root 0.5 + 0.5i; the
  // last gives a negative real number, whose principal root is purely imaginary with y above 0.
  const JuliaPoint cases[] = {
      {0.3f, 0.3f},    // wx = 0, wy > 0
      {0.3f, -0.7f},   // wx = 0, wy < 0
      {1.5f, 0.4f},    // wx > 0
      {1.5f, -0.9f},   // wx > 0, wy < 0
      {-0.8f, 0.5f},   // wx < 0, wy > 0
      {-0.8f, -0.6f},  // wx < 0, wy < 0
      {-0.8f, -0.2f},  // wx < 0, wy = 0
  };
  for (const JuliaPoint& z : cases) {
    const std::complex<double> w(double(z.x - kC.xc), double(z.y - kC.yc));
    const std::complex<double> expected = std::sqrt(w);
    const JuliaPoint root = JuliaRoot(kC, z);
    EXPECT_NEAR(root.x, expected.real(), 1e-6) << z.x << "," << z.y;
    EXPECT_NEAR(root.y, expected.imag(), 1e-6) << z.x << "," << z.y;
  }
}

TEST(JuliaMap, HalfIsAddedOnPassZeroOnlyBeforeTheSignChoice) {
  const JuliaPoint z{1.5f, 0.4f};
  const JuliaPoint root = JuliaRoot(kC, z);
  const JuliaPoint first = JuliaStep(kC, z, true, 0.7f);
  // The root is about (1.127, 0.266) and a draw above 0.5 negates it. Adding the half first gives
  // x of about -1.627; adding it after the sign would give about -0.627.
  EXPECT_EQ(first.x, -(root.x + 0.5f));
  EXPECT_EQ(first.y, -root.y);
  const JuliaPoint later = JuliaStep(kC, z, false, 0.7f);
  EXPECT_EQ(later.x, -root.x);
  EXPECT_EQ(later.y, -root.y);
  // A draw of exactly 0.5 keeps the principal root.
  const JuliaPoint kept = JuliaStep(kC, z, false, 0.5f);
  EXPECT_EQ(kept.x, root.x);
  EXPECT_EQ(kept.y, root.y);
}

TEST(JuliaFrame, OneDrawPerPassAndARestartContinuesTheSequence) {
  GeneratorRun run("", 2);
  run.AfterPoint([&](size_t count) {
    if (count == 1) run.p().state.Caption = "changed";
    if (count == 200) run.p().state.RestartFlag = 1;
    if (count == 300) run.p().state.StopFlag = 1;
  });
  RandomSource draws = run.p().random;  // the same sequence the generator will draw from
  RunJulia(run.p(), run.Range(), kC);
  std::vector<test::ShownPoint> expected;
  for (int drawing = 0; drawing < 2; ++drawing) {
    JuliaPoint z{0.25f, 0.0f};
    // The first drawing runs passes 0 to 300 and shows 200 points, the second passes 0 to 200 and
    // shows 100. Pass 300 still makes its draw before the restart takes effect, so stopping the
    // loop at 299 would put the second drawing one draw off.
    for (int pass = 0; pass <= (drawing == 0 ? 300 : 200); ++pass) {
      if (pass > 100) expected.push_back({z.x, z.y, 0});
      z = JuliaStep(kC, z, pass == 0, draws.Next());
    }
  }
  ASSERT_EQ(run.points().size(), 300u);
  for (int n = 0; n < 300; ++n) {
    ASSERT_EQ(run.points()[n].x, expected[n].x) << n;
    ASSERT_EQ(run.points()[n].y, expected[n].y) << n;
  }
  EXPECT_EQ(test::CaptionText(run.p()), "Julia fractal; xc = .3; yc =-.2") << "rebuilt";
}

}  // namespace
}  // namespace qel
