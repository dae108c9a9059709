// Hopalong: the square-root map, sign +1 at x = 0, and the fold back onto whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "generators/generators.h"
#include "generators/hopalong.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

// With x = 0 the product with h.b vanishes, so only h.c is left under the root. Sign +1 subtracts
// that root from y = 0, hence the negative result.
TEST(HopalongMap, FirstStepFromTheOriginTakesTheSignPlusOne) {
  const HopalongParams h = HopalongParamsFrom(1.5f);
  const HopalongPoint next = HopalongStep(h, {0.0f, 0.0f}, 5);
  EXPECT_FLOAT_EQ(next.x, -std::sqrt(std::fabs(std::cos(1.5f))));
  EXPECT_EQ(next.y, 1.5f);
}

TEST(HopalongMap, NegativeXTakesTheSignMinusOne) {
  const HopalongParams h = HopalongParamsFrom(-2.0f);
  const HopalongPoint q{-0.5f, 1.0f};
  const HopalongPoint next = HopalongStep(h, q, 5);
  // A negative x adds the root to y instead of subtracting it. The new y is the parameter minus
  // the old x: -2 + 0.5 = -1.5.
  EXPECT_FLOAT_EQ(next.x, float(1.0 + std::sqrt(std::fabs(h.b * -0.5 - h.c))));
  EXPECT_EQ(next.y, -1.5f);
}

// Value and range are both rounded before the remainder is taken: 5.5 becomes 6 and leaves 1, and
// 9 with range 4.5 is 9 mod 4 = 1.
TEST(HopalongMap, FoldRoundsHalvesToEvenAndKeepsTheDividendsSign) {
  struct Case {
    float v, range;
    std::optional<float> folded;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {-7, 5, -2},
      {7, 5, 2},
      {2.5f, 5, 2},
      {-3.5f, 5, -4},
      {3.5f, 5, 4},
      {5.5f, 5, 1},
      {-5.5f, 5, -1},
      {12.4f, 5, 2},
      {-12.6f, 5, -3},
      {0.49f, 5, 0},
      {9, 4.5f, 1},
      {-10, 5, 0},
      {7, 0.4f, std::nullopt},  // the divisor rounds to 0
      {3e10f, 5, std::nullopt},
      {nan, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HopalongFold(c.v, c.range), c.folded) << c.v << " mod " << c.range;
  }
}

TEST(HopalongMap, LeavingInYAloneFoldsXToo) {
  const HopalongParams h = HopalongParamsFrom(2.9f);
  const HopalongPoint q{-2.3f, 1.2f};
  const float x_new = float(1.2 + std::sqrt(std::fabs(h.b * -2.3 - h.c)));
  ASSERT_LE(std::fabs(x_new), 5.0f);                 // x alone would stay inside
  const HopalongPoint next = HopalongStep(h, q, 5);  // y = 2.9 + 2.3 = 5.2 leaves
  // Both coordinates fold as soon as either is outside: y = 5.2 rounds to 5, and 5 mod 5 is 0.
  EXPECT_EQ(next.x, std::fmod(std::nearbyint(x_new), 5.0f));
  EXPECT_EQ(next.y, 0.0f);
}

TEST(HopalongMap, AFoldThatCannotBeComputedLeavesThePoint) {
  // A square narrower than half a unit rounds to 0: there is nothing to fold into.
  const HopalongParams h = HopalongParamsFrom(2.0f);
  const HopalongPoint q{0.1f, 0.2f};
  // The new y would be 2 - 0.1 = 1.9, outside 0.3. As the fold has no result, the step returns the
  // old point.
  const HopalongPoint next = HopalongStep(h, q, 0.3f);
  EXPECT_EQ(next.x, q.x);
  EXPECT_EQ(next.y, q.y);
}

TEST(HopalongFrame, ShowsPasses101To20000InsideTheSquare) {
  const HopalongParams h = HopalongParamsFrom(-1.7f);
  GeneratorRun run("", 5);
  RunHopalong(run.p(), run.Range(), h);
  ASSERT_EQ(run.points().size(), 19900u);
  HopalongPoint q;
  for (int pass = 0; pass <= 20000; ++pass) {
    if (pass > 100) {
      const auto& s = run.points()[pass - 101];
      ASSERT_EQ(s.x, q.x) << pass;
      ASSERT_EQ(s.y, q.y) << pass;
      ASSERT_EQ(s.s, (pass + 1) % 16) << pass;
      ASSERT_FALSE(Outside(s.x, s.y, 5)) << pass;
    }
    // The step follows the comparison because a pass shows the point it started with: pass 101
    // shows the point after 101 steps, with index 102 % 16 = 6.
    q = HopalongStep(h, q, 5);
  }
  EXPECT_EQ(run.reads(), 20001);
}

TEST(HopalongFrame, RestartReturnsToTheOriginAndRebuildsTheCaption) {
  GeneratorRun run("", 5);
  // Points 11 to 20 must repeat points 1 to 10 after the restart, and the overwritten caption
  // shows whether it was written again.
  run.AfterPoint([&](size_t count) {
    if (count == 10) {
      run.p().state.Caption = "changed";
      run.p().state.RestartFlag = 1;
    }
    if (count == 30) run.p().state.StopFlag = 1;
  });
  const HopalongParams h = HopalongParamsFrom(0.4f);
  RunHopalong(run.p(), run.Range(), h);
  ASSERT_EQ(run.points().size(), 30u);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(run.points()[10 + n].x, run.points()[n].x) << n;
  EXPECT_EQ(test::CaptionText(run.p()), HopalongCaption(h));
}

}  // namespace
}  // namespace qel
