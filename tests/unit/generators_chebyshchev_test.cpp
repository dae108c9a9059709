// Chebyshchev: the polynomials, the random window and start points, the swarm, symbol indexes from
// the screen colour and points put back at random one coordinate at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "generators/chebyshchev.h"
#include "generators/generators.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::FixedDraws;
using test::GeneratorRun;

// The swarm is numbered from 1, so xx and yy hold count + 1 entries and slot 0 is filler. xy lists
// x and y in turn: point j = 2 comes from xy[2] and xy[3]. An odd value at the end is dropped by
// the division.
ChebyshchevSetup Swarm(int16_t degree, float h, float limit, std::vector<float> xy) {
  ChebyshchevSetup c;
  c.degree = degree;
  c.h = h;
  c.limit = limit;
  c.count = int16_t(xy.size() / 2);
  c.xx.assign(c.count + 1, 0.0f);
  c.yy.assign(c.count + 1, 0.0f);
  for (int16_t j = 1; j <= c.count; ++j) {
    c.xx[j] = xy[2 * (j - 1)];
    c.yy[j] = xy[2 * (j - 1) + 1];
  }
  return c;
}

TEST(ChebyshevPolynomials, FirstKindValues) {
  for (int16_t n = 1; n <= 11; ++n) {
    for (double theta : {0.0, 0.3, 1.1, 2.0, 3.0}) {
      const float s = float(std::cos(theta));
      // T_n(cos t) = cos(n t), so the angles give reference values. The angle is recovered from
      // the rounded s rather than taken from theta, which keeps the rounding of s out of the
      // difference.
      EXPECT_NEAR(ChebyshevT(n, s), std::cos(n * std::acos(double(s))), 2e-5)
          << "T" << n << "(" << s << ")";
    }
    EXPECT_EQ(ChebyshevT(n, 1.0f), 1.0f) << n;
    EXPECT_EQ(ChebyshevT(n, -1.0f), n % 2 ? -1.0f : 1.0f) << n;
  }
  EXPECT_EQ(ChebyshevT(1, 0.3f), 0.3f);
  EXPECT_EQ(ChebyshevT(2, 0.5f), -0.5f);
  EXPECT_EQ(ChebyshevT(3, 0.5f), -1.0f);
  EXPECT_EQ(ChebyshevT(4, 0.0f), 1.0f);
  // Outside [-1, 1]: cosh(n * acosh s), growing fast but far inside single range.
  EXPECT_NEAR(ChebyshevT(11, 2.7f) / std::cosh(11 * std::acosh(double(2.7f))), 1.0, 1e-5);
}

TEST(ChebyshevPolynomials, RandomSymmetricSpansMinusHToH) {
  EXPECT_EQ(RandomSymmetric(FixedDraws({0.0f}), 2.0f), -2.0f);
  EXPECT_EQ(RandomSymmetric(FixedDraws({0.5f}), 2.0f), 0.0f);
  EXPECT_EQ(RandomSymmetric(FixedDraws({0.75f}), 1.5f), 0.75f);
  // 0.99999994f is the largest float below 1; it maps to 2 - 2^-22, so the upper end h is not
  // reached.
  EXPECT_LT(RandomSymmetric(FixedDraws({0.99999994f}), 2.0f), 2.0f);
}

TEST(ChebyshchevSetup, DegreeAndCountRoundHalvesToEven) {
  struct Case {
    float r;
    int16_t degree, count;
  };
  // The table fits 1 + 10r for the degree and 1 + 25r for the count, ties going to even: r = 0.25
  // gives 3.5 and so 4, r = 0.75 gives 8.5 and so 8, and r = 0.5 gives a count of 13.5 and so 14.
  const Case cases[] = {
      {0.0f, 1, 1},  {0.04f, 1, 2},  {0.05f, 2, 2},    {0.25f, 4, 7},
      {0.5f, 6, 14}, {0.75f, 8, 20}, {0.999f, 11, 26}, {0.99999994f, 11, 26},
  };
  for (const Case& c : cases) {
    // The same number for degree and N%; h and the start points from fixed values.
    std::vector<float> draws = {c.r, 0.5f, c.r};
    draws.resize(3 + 2 * c.count, 0.5f);
    const ChebyshchevSetup s = DrawChebyshchevSetup(FixedDraws(draws), 2.0f);
    EXPECT_EQ(s.degree, c.degree) << "r = " << c.r;
    EXPECT_EQ(s.count, c.count) << "r = " << c.r;
  }
}

// The draws go to the degree, h, the count, then x and y of each point in turn. The third draw,
// 0.05, gives two points; the fourth and fifth give x = -1.5 and y = 3 * 0.25 - 1.5 = -0.75.
TEST(ChebyshchevSetup, DrawsInOrderAndCopiesTheRange) {
  const ChebyshchevSetup s =
      DrawChebyshchevSetup(FixedDraws({0.25f, 0.5f, 0.05f, 0.0f, 0.25f, 0.75f, 0.5f}), 1.5f);
  EXPECT_EQ(s.degree, 4);
  EXPECT_FLOAT_EQ(s.h, 0.1f);
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.limit, 1.5f);
  EXPECT_EQ(s.xx[1], -1.5f);
  EXPECT_EQ(s.yy[1], -0.75f);
  EXPECT_EQ(s.xx[2], 0.75f);
  EXPECT_EQ(s.yy[2], 0.0f);
}

// T1(s) = s leaves x - h sin y and y + h sin x. Both sides use the old point: y moves by the sine
// of 0.4, not of the new x.
TEST(ChebyshchevMap, DegreeOneStep) {
  const ChebyshchevPoint next = ChebyshchevStep(1, 0.15f, {0.4f, -0.7f});
  EXPECT_FLOAT_EQ(next.x, float(0.4 - 0.15 * std::sin(-0.7)));
  EXPECT_FLOAT_EQ(next.y, float(-0.7 + 0.15 * std::sin(0.4)));
}

TEST(ChebyshchevSymbol, FromTheScreenColour) {
  // The index is the colour plus one, wrapping at 16, so both -1 and 15 give 0.
  EXPECT_EQ(SymbolFromColour(-1), 0);
  EXPECT_EQ(SymbolFromColour(0), 1);
  EXPECT_EQ(SymbolFromColour(9), 10);
  EXPECT_EQ(SymbolFromColour(15), 0);
}

TEST(ChebyshchevFrame, ZeroStepAndOnePointShowTheSamePlaceWithItsScreenColour) {
  GeneratorRun run("", 2);
  std::set<int16_t> indexes;
  run.AfterPoint([&](size_t count) {
    const auto& s = run.points().back();
    // The pixel still shows what earlier visits left there.
    EXPECT_EQ(s.s, SymbolFromColour(run.p().screen().ReadPixel(s.x, s.y))) << count;
    indexes.insert(s.s);
    if (count == 40) run.p().state.StopFlag = 1;
  });
  RunChebyshchev(run.p(), FixedDraws({}), Swarm(3, 0.0f, 2.0f, {0.5f, -0.25f}));
  ASSERT_EQ(run.points().size(), 40u);
  for (const auto& s : run.points()) {
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.y, -0.25f);
  }
  EXPECT_GT(indexes.size(), 1u) << "each visit changes the colour found by the next";
  EXPECT_EQ(run.reads(), 40);
}

TEST(ChebyshchevFrame, PointOutsideIsShownWithIndex0AndOnlyThatCoordinateIsRedrawn) {
  GeneratorRun run("", 1);
  run.StopAfter(2);
  // x = 0.999 steps to about 1.1165, outside; y to about -0.774, inside.
  RunChebyshchev(run.p(), FixedDraws({0.75f}), Swarm(1, 0.15f, 1.0f, {0.999f, -0.9f}));
  const ChebyshchevPoint first = ChebyshchevStep(1, 0.15f, {0.999f, -0.9f});
  ASSERT_GT(first.x, 1.0f);
  ASSERT_LT(std::fabs(first.y), 1.0f);
  ASSERT_EQ(run.points().size(), 2u);
  EXPECT_EQ(run.points()[0].x, first.x);
  EXPECT_EQ(run.points()[0].y, first.y);
  EXPECT_EQ(run.points()[0].s, 0);
  // x came back at (0.75 * 1) * 2 - 1 = 0.5; y went on from where it was.
  const ChebyshchevPoint second = ChebyshchevStep(1, 0.15f, {0.5f, first.y});
  EXPECT_EQ(run.points()[1].x, second.x);
  EXPECT_EQ(run.points()[1].y, second.y);
}

TEST(ChebyshchevFrame, SweepsVisitThePointsInOrder) {
  GeneratorRun run("", 2);
  run.StopAfter(9);
  const ChebyshchevSetup c = Swarm(5, 0.05f, 2.0f, {0.1f, 0.2f, -0.3f, 0.4f, 0.5f, -0.6f});
  RunChebyshchev(run.p(), FixedDraws({}), c);
  std::vector<ChebyshchevPoint> swarm = {{0.1f, 0.2f}, {-0.3f, 0.4f}, {0.5f, -0.6f}};
  ASSERT_EQ(run.points().size(), 9u);
  for (int n = 0; n < 9; ++n) {
    // q is a reference, so each step is stored and the next sweep goes on from it. swarm counts
    // from 0 here, while the setup counts from 1.
    ChebyshchevPoint& q = swarm[n % 3];
    q = ChebyshchevStep(5, 0.05f, q);
    EXPECT_EQ(run.points()[n].x, q.x) << n;
    EXPECT_EQ(run.points()[n].y, q.y) << n;
  }
}

TEST(ChebyshchevFrame, StopEndsBothLoopsAfterThisPoint) {
  GeneratorRun run("wait:4 Space", 2);
  RunChebyshchev(run.p(), FixedDraws({}),
                 Swarm(2, 0.05f, 2.0f, {0.1f, 0.2f, -0.3f, 0.4f, 0.5f, -0.6f}));
  // Four reads bring no key and the fifth brings Space. The first sweep takes three reads, so the
  // fifth falls on point 2 of sweep 2, and point 3 is not visited again.
  EXPECT_EQ(run.points().size(), 5u) << "sweep 2 ends at its second point";
  EXPECT_EQ(run.reads(), 5);
}

TEST(ChebyshchevFrame, RestartMovesTheSwarmBackToItsStartPoints) {
  GeneratorRun run("", 2);
  run.AfterPoint([&](size_t count) {
    // Seven points are two full sweeps plus one, so the restart falls inside a sweep and must also
    // go back to the first point.
    if (count == 7) {
      run.p().state.Caption = "changed";
      run.p().state.RestartFlag = 1;
    }
    if (count == 14) run.p().state.StopFlag = 1;
  });
  RunChebyshchev(run.p(), FixedDraws({}),
                 Swarm(7, 0.1f, 2.0f, {0.1f, 0.2f, -0.3f, 0.4f, 0.5f, -0.6f}));
  ASSERT_EQ(run.points().size(), 14u);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(run.points()[7 + n].x, run.points()[n].x) << n;
    EXPECT_EQ(run.points()[7 + n].y, run.points()[n].y) << n;
  }
  EXPECT_EQ(test::CaptionText(run.p()), "changed") << "the caption is not rebuilt";
}

// With range 0 the start coordinates are all 0. The generator seeds itself from the clock, so the
// test checks a bound and the fixed beginning of the caption instead of exact values.
TEST(Chebyshchev, RangeZeroKeepsTheSwarmAtTheCentre) {
  GeneratorRun run("", 0);
  run.StopAfter(300);
  Chebyshchev(run.p(), run.Range());
  ASSERT_EQ(run.points().size(), 300u);
  for (const auto& s : run.points()) {
    ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    ASSERT_LE(std::fabs(s.x), 0.2f);
    ASSERT_LE(std::fabs(s.y), 0.2f);
  }
  EXPECT_EQ(test::CaptionText(run.p()).substr(0, 22), " Chebyshchev fractal; ");
}

}  // namespace
}  // namespace qel
