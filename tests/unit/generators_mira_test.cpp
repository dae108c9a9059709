// The generator frame on Mira: transient, symbol index, escape, key handling, restart and stop.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "generators/generators.h"
#include "generators/mira.h"
#include "tests/unit/generators_test_fixture.h"
#include "program/number_text.h"

namespace qel {
namespace {

using test::GeneratorRun;
using test::ShownPoint;

// a = 0.1 stays inside the square for all 500001 passes; a = 0.3 with b = 1.0004 leaves it.
const MiraParams kBounded = MiraParamsFrom(0.1f, 0.9995f);
const MiraParams kEscaping = MiraParamsFrom(0.3f, 1.0004f);

std::vector<MiraPoint> Orbit(const MiraParams& m, int passes) {
  std::vector<MiraPoint> orbit{MiraStart(m)};
  while (int(orbit.size()) < passes) orbit.push_back(MiraStep(m, orbit.back()));
  return orbit;
}

int FirstOutside(const std::vector<MiraPoint>& orbit, float range) {
  for (size_t i = 0; i < orbit.size(); ++i) {
    if (Outside(orbit[i].x, orbit[i].y, range)) return int(i);
  }
  return -1;
}

// The points passes first..last of the orbit show, with the symbol index of the pass (j counts
// every pass that did not escape, from `advances_before`).
void ExpectShown(const std::vector<ShownPoint>& shown, size_t at,
                 const std::vector<MiraPoint>& orbit, int first, int last, int advances_before) {
  ASSERT_GE(shown.size(), at + (last - first + 1));
  for (int pass = first; pass <= last; ++pass) {
    const ShownPoint& s = shown[at + (pass - first)];
    ASSERT_EQ(s.x, orbit[pass].x) << "pass " << pass;
    ASSERT_EQ(s.y, orbit[pass].y) << "pass " << pass;
    ASSERT_EQ(s.s, (advances_before + pass + 1) % 16) << "pass " << pass;
  }
}

TEST(MiraFrame, ShowsPasses101To500000FromSymbolIndex6) {
  GeneratorRun run("", 22);
  RunMira(run.p(), run.Range(), kBounded);
  const auto orbit = Orbit(kBounded, 500001);
  ASSERT_EQ(FirstOutside(orbit, 22), -1);
  ASSERT_EQ(run.points().size(), 499900u);
  EXPECT_EQ(run.points()[0].s, 6);
  ExpectShown(run.points(), 0, orbit, 101, 500000, 0);
  EXPECT_EQ(run.reads(), 500001);
}

TEST(MiraFrame, EscapedPointIsNotShownAndEndsTheDrawingAfterItsPass) {
  GeneratorRun run("", 22);
  RunMira(run.p(), run.Range(), kEscaping);
  const auto orbit = Orbit(kEscaping, 5000);
  const int escape = FirstOutside(orbit, 22);
  ASSERT_GT(escape, 200);
  EXPECT_EQ(run.points().size(), size_t(escape - 101));
  ExpectShown(run.points(), 0, orbit, 101, escape - 1, 0);
  EXPECT_EQ(run.reads(), escape + 1);
}

TEST(MiraFrame, KeyReadInTheEscapePassIsHandled) {
  // (0, 12) lies outside a square of half-width 5: pass 0 escapes.
  GeneratorRun run("T", 5);
  RunMira(run.p(), run.Range(), kBounded);
  EXPECT_EQ(run.p().state.TextureOn, 1);
  EXPECT_EQ(run.reads(), 1);
  EXPECT_TRUE(run.points().empty());
}

TEST(MiraFrame, RestartInTheEscapePassWinsAndKeepsTheParameters) {
  const auto orbit = Orbit(kEscaping, 5000);
  const int escape = FirstOutside(orbit, 22);
  GeneratorRun run("wait:" + std::to_string(escape) + " Enter", 22);
  RunMira(run.p(), run.Range(), kEscaping);
  // The same orbit again from (0, 12); the symbol index goes on from where it was.
  const int shown_per_drawing = escape - 101;
  ASSERT_EQ(run.points().size(), size_t(2 * shown_per_drawing));
  ExpectShown(run.points(), 0, orbit, 101, escape - 1, 0);
  ExpectShown(run.points(), shown_per_drawing, orbit, 101, escape - 1, escape);
  EXPECT_EQ(run.reads(), 2 * (escape + 1));
}

TEST(MiraFrame, StopDuringTheTransientEndsAfterThatPass) {
  GeneratorRun run("wait:50 Space", 22);
  RunMira(run.p(), run.Range(), kBounded);
  EXPECT_TRUE(run.points().empty());
  EXPECT_EQ(run.reads(), 51);
  EXPECT_EQ(run.p().state.StopFlag, 1);
}

TEST(MiraFrame, RestartAndStopInOnePassRestartsForOnePass) {
  // Enter read in pass 150; a stop request arrives during that pass's point (as one through the
  // note player would).
  struct StopAtPoint : test::PointLog {
    Program* p = nullptr;
    void OnPoint(float x, float y, int16_t s) override {
      PointLog::OnPoint(x, y, s);
      if (points.size() == 50) p->state.StopFlag = 1;
    }
  } observer;
  GeneratorRun run("wait:150 Enter", 22);
  observer.p = &run.p();
  run.p().observer = &observer;
  RunMira(run.p(), run.Range(), kBounded);
  EXPECT_EQ(observer.points.size(), 50u);
  EXPECT_EQ(run.reads(), 152) << "passes 0..150, then pass 0 of the restarted drawing";
  EXPECT_EQ(run.p().state.RestartFlag, 0);
}

TEST(Mira, ClearsRequestsReseedsAndDrawsAThenB) {
  GeneratorRun run("wait:110 Space", 22);
  Program& p = run.p();
  RandomSource expected_source;
  expected_source.SeedFromTimeOfDay(p.sys.TimeOfDaySeconds());
  const MiraParams expected = DrawMiraParams([&] { return expected_source.Next(); });
  p.state.RestartFlag = 1;
  p.random.Seed(99);  // whatever came before does not matter
  Mira(p, run.Range());
  EXPECT_EQ(p.state.Caption.str().substr(0, 14), "Mira fractal; ");
  EXPECT_EQ(p.state.Caption.view(),
            FixedText<255>(MiraCaption(expected, MiraStart(expected))).view());
  EXPECT_EQ(run.reads(), 111) << "the pending restart request was cleared";
  ASSERT_EQ(run.points().size(), 10u);
  EXPECT_EQ(run.points()[0].x, Orbit(expected, 102)[101].x);
}

TEST(MiraMap, StepFollowsTheGumowskiMiraMap) {
  // x' = b*y + F(x), y' = F(x') - x with F(s) = a*s + 2(1-a)*s^2/(1+s^2).
  const MiraParams m = MiraParamsFrom(0.3f, 1.0002f);
  auto F = [&](double s) { return m.a * s + 2 * (1 - m.a) * s * s / (1 + s * s); };
  MiraPoint q = MiraStart(m);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 12.0f);
  EXPECT_EQ(q.w, 0.0f);
  for (int k = 0; k < 20; ++k) {
    const MiraPoint next = MiraStep(m, q);
    const double x = m.b * double(q.y) + F(q.x);
    EXPECT_NEAR(next.x, x, 1e-4 * (1 + std::abs(x))) << k;
    EXPECT_NEAR(next.y, F(next.x) - q.x, 1e-4 * (1 + std::abs(next.y))) << k;
    q = next;
  }
}

// b*y + w fused or not: the same floats, step after step, over many parameters (the product of
// two floats is exact in double, so only the sum is ever rounded).
TEST(MiraMap, FusedStepGivesTheSameOrbit) {
  const auto bits = [](MiraPoint q) {
    return std::array{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                      std::bit_cast<uint32_t>(q.w)};
  };
  int steps = 0;
  for (int k = 0; k < 400; ++k) {
    const MiraParams m = MiraParamsFrom(float(k) / 200 - 1, 0.9995f + float(k % 10) * 0.0001f);
    MiraPoint plain = MiraStart(m), fused = plain;
    for (int n = 0; n < 2000 && !Outside(plain.x, plain.y, 1e30f); ++n, ++steps) {
      plain = MiraStep(m, plain);
      fused = MiraStepFused(m, fused);
      ASSERT_EQ(bits(plain), bits(fused)) << "a = " << m.a << ", b = " << m.b << ", step " << n;
    }
  }
  EXPECT_GT(steps, 400000);
}

TEST(MiraMap, CFollowsA) {
  EXPECT_FLOAT_EQ(MiraParamsFrom(0.0f, 1).c, 2.0f);
  EXPECT_NEAR(MiraParamsFrom(0.999f, 1).c, 0.002, 1e-7);
  // b lies in [0.9995, 1.0005).
  float draws[] = {0.5f, 0.0f};
  int n = 0;
  EXPECT_FLOAT_EQ(DrawMiraParams([&] { return draws[n++]; }).b, 0.9995f);
}

}  // namespace
}  // namespace qel
