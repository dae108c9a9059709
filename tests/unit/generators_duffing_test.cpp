// Duffing attractor: five Euler sub-steps per pass, each with its own key poll.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/duffing.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

DuffingParams Params(float a, float b, float c, float x0, float y0, float z0) {
  DuffingParams d;
  d.a = a;
  d.b = b;
  d.c = c;
  d.x0 = x0;
  d.y0 = y0;
  d.z0 = z0;
  return d;
}

// The frame tests rely on two properties: the start lies outside half-width 1, and the orbit stays
// inside 10 through pass 500. Other numbers must keep both.
const DuffingParams kDamped = Params(0.5f, 0.25f, 0.25f, 1.75f, -2.625f, 0.0f);

// The state at the start of each pass: five steps apart.
std::vector<DuffingPoint> PassStarts(const DuffingParams& d, int passes) {
  std::vector<DuffingPoint> starts{{d.x0, d.y0, d.z0}};
  // starts[0] is the start point itself, so the index equals the pass number.
  while (int(starts.size()) < passes) {
    DuffingPoint q = starts.back();
    for (int k = 0; k < 5; ++k) q = DuffingStep(d, q);
    starts.push_back(q);
  }
  return starts;
}

TEST(DuffingMap, OneEulerStepOfTheForcedOscillator) {
  const DuffingParams d = Params(0.5f, 0.25f, 0.75f, 0, 0, 0);
  const DuffingPoint q{1.5f, -2.0f, 0.5f};
  const DuffingPoint next = DuffingStep(d, q);
  // Here accel = -(1.6875 + 1.5 - 0.5) + 10 cos 0.5, about 6.09, so y becomes about -1.94. All
  // three updates use the old point.
  const double accel = -(0.5 * 1.5 * 1.5 * 1.5 + 1.5 + 0.25 * -2.0) + 10 * std::cos(0.5);
  EXPECT_FLOAT_EQ(next.x, float(1.5 + 0.01 * -2.0));
  EXPECT_FLOAT_EQ(next.y, float(-2.0 + 0.01 * accel));
  EXPECT_FLOAT_EQ(next.z, float(0.5 + 0.01 * 0.75));
}

TEST(DuffingMap, NoForcingFrequencyKeepsThePhase) {
  const DuffingParams d = Params(0.3f, 0.1f, 0.0f, 0, 0, 0);
  DuffingPoint q{0.5f, 0.5f, 1.25f};
  for (int k = 0; k < 1000; ++k) q = DuffingStep(d, q);
  EXPECT_EQ(q.z, 1.25f);
}

TEST(DuffingFrame, ShowsOnePointPerFiveStepsFromPass101) {
  GeneratorRun run("", 10);
  run.StopAfter(400);
  RunDuffing(run.p(), run.Range(), kDamped);
  const auto starts = PassStarts(kDamped, 501);
  for (int pass = 0; pass <= 500; ++pass) {
    // An escape would end the run early; this shows the orbit itself cannot be the cause if the
    // counts below differ.
    ASSERT_FALSE(Outside(starts[pass].x, starts[pass].y, 10)) << pass;
  }
  ASSERT_EQ(run.points().size(), 400u);
  for (int n = 0; n < 400; ++n) {
    ASSERT_EQ(run.points()[n].x, starts[101 + n].x) << n;
    ASSERT_EQ(run.points()[n].y, starts[101 + n].y) << n;
    // The index advances in each pass, hidden ones too: passes 0 to 101 make 102 advances, and 102
    // % 16 = 6 for the first shown point.
    ASSERT_EQ(run.points()[n].s, (102 + n) % 16) << n;
  }
  EXPECT_EQ(run.reads(), 5 * 501);
}

TEST(DuffingFrame, EscapeStillRunsThePassFiveStepsWithTheirKeys) {
  // (1.75, -2.625) lies outside a square of half-width 1: pass 0 escapes. Its last sub-step's key
  // is still handled.
  GeneratorRun run("wait:4 T", 1);
  RunDuffing(run.p(), run.Range(), kDamped);
  EXPECT_TRUE(run.points().empty());
  EXPECT_EQ(run.reads(), 5);
  EXPECT_EQ(run.p().state.TextureOn, 1);
}

TEST(DuffingFrame, StopInASubStepLetsTheRemainingSubStepsRun) {
  for (int k = 1; k <= 5; ++k) {
    // Space read in sub-step k of pass 130.
    GeneratorRun run("wait:" + std::to_string(5 * 130 + k - 1) + " Space", 10);
    RunDuffing(run.p(), run.Range(), kDamped);
    EXPECT_EQ(run.reads(), 5 * 131) << "sub-step " << k;
    // For k = 3, 652 reads bring no key and Space is read 653rd. The pass still goes on to read
    // 655, and passes 101 to 130 have shown 30 points.
    EXPECT_EQ(run.points().size(), 30u) << "sub-step " << k;
  }
}

TEST(DuffingFrame, RestartGoesBackToTheStartPointAndKeepsTheCaption) {
  // Enter in sub-step 3 of pass 120; the caption was changed meanwhile and stays so.
  GeneratorRun run("wait:" + std::to_string(5 * 120 + 2) + " Enter", 10);
  run.AfterPoint([&](size_t count) {
    if (count == 1) run.p().state.Caption = "changed";
    // Passes 101 to 120 show 20 points before the restart; 15 more come from the second drawing,
    // which hides its first 101 passes again.
    if (count == 20 + 15) run.p().state.StopFlag = 1;
  });
  RunDuffing(run.p(), run.Range(), kDamped);
  const auto& shown = run.points();
  ASSERT_EQ(shown.size(), 35u);
  for (int n = 0; n < 15; ++n) {
    EXPECT_EQ(shown[20 + n].x, shown[n].x) << n;
    EXPECT_EQ(shown[20 + n].y, shown[n].y) << n;
  }
  EXPECT_EQ(test::CaptionText(run.p()), "changed");
}

}  // namespace
}  // namespace qel
