#include "frame/point_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/test_program.h"

namespace qel {
namespace {

struct Copy {
  float u, v;
};

struct SymmetryCase {
  int16_t sym;
  float x, y, r;
  std::vector<Copy> expected;  // in the order emitted, the point itself first
};

std::vector<test::RecordingObserver::Point> Emitted(int16_t sym, float x, float y, float r) {
  test::TestProgram t;
  t.SetPlotWindow(r);
  test::RecordingObserver observer;
  t->observer = &observer;
  t->state.Sym = sym;
  PointPipeline(*t, x, y, 3, r);
  return observer.copies;
}

TEST(PointPipeline, EmitsTheCopiesOfEachSymmetryMode) {
  const std::vector<SymmetryCase> cases = {
      {1, 1, 2, 10, {{1, 2}}},
      {101, 1, 2, 10, {{-1, -2}}},
      {5, 1, 0, 10, {{1, 0}, {0.30902f, 0.95106f}, {-0.80902f, 0.58779f}, {-0.80902f, -0.58779f},
                     {0.30902f, -0.95106f}}},
      {3, 0, -2, 10, {{0, -2}, {1.73205f, 1.0f}, {-1.73205f, 1.0f}}},
      {2, -1, 0, 10, {{-1, 0}, {1, 0}}},
      {20, 3, 1, 10, {{3, 1}, {-3, 1}}},
      {30, 3, 1, 10, {{3, 1}, {3, -1}}},
      {40, 3, 1, 10, {{3, 1}, {1.5f, 0.5f}}},
      {50, 1, 2, 10, {{1, 2}, {9, 8}, {-9, -8}, {8, -9}, {-8, 9}}},
      {60, 3, 1, 10, {{3, 1}, {-3, -1}, {-1, -3}, {1, 3}}},
      {80, 3, 1, 10, {{3, 1}, {3.6f, 1.2f}}},
      {90, 3, 1, 10, {{3, 1}, {1.5f, 0.5f}, {3.6f, 1.2f}}},
      {100, 3, 1, 10, {{3, 1}, {0.6f, 0.2f}, {2.4f, 0.8f}, {1.2f, 0.4f}, {1.8f, 0.6f}}},
  };
  for (const SymmetryCase& c : cases) {
    SCOPED_TRACE("Sym " + std::to_string(c.sym));
    const auto copies = Emitted(c.sym, c.x, c.y, c.r);
    ASSERT_EQ(copies.size(), c.expected.size());
    for (size_t i = 0; i < copies.size(); ++i) {
      EXPECT_NEAR(copies[i].x, c.expected[i].u, 2e-5) << "copy " << i;
      EXPECT_NEAR(copies[i].y, c.expected[i].v, 2e-5) << "copy " << i;
      EXPECT_EQ(copies[i].s, 3);
    }
  }
}

TEST(PointPipeline, RotationCopiesForEveryCount) {
  for (int16_t n = 2; n <= 10; ++n) {
    const auto copies = Emitted(n, 0.6f, 0.8f, 10);
    ASSERT_EQ(copies.size(), size_t(n)) << "Sym " << n;
    for (const auto& c : copies) EXPECT_NEAR(std::hypot(c.x, c.y), 1.0, 1e-5) << "Sym " << n;
  }
}

TEST(PointPipeline, PolarAngleQuadrantsAndAxes) {
  EXPECT_FLOAT_EQ(PolarAngle(0, 0), 1.570796f);
  EXPECT_FLOAT_EQ(PolarAngle(0, 3), 1.570796f);
  EXPECT_FLOAT_EQ(PolarAngle(0, -3), 4.712388f);
  EXPECT_FLOAT_EQ(PolarAngle(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(PolarAngle(-1, 0), 3.141592f);
  EXPECT_NEAR(PolarAngle(1, -1), 6.283184f - 0.785398f, 1e-6);
  EXPECT_NEAR(PolarAngle(-1, -1), 3.141592f + 0.785398f, 1e-6);
}

TEST(PointPipeline, JitterDrawsTwoNumbersFromTheSharedSource) {
  test::TestProgram t;
  t.SetPlotWindow(10);
  test::RecordingObserver observer;
  t->observer = &observer;
  t->state.Sym = 70;
  t->random.Seed(42);
  PointPipeline(*t, 1, 2, 0, 10);
  RandomSource expected;
  expected.Seed(42);
  const float u1 = expected.Next(), u2 = expected.Next();
  ASSERT_EQ(observer.copies.size(), 2u);
  EXPECT_FLOAT_EQ(observer.copies[1].x, float(1.0 + float(u1 * 10.0 / 5) - 1.0));
  EXPECT_FLOAT_EQ(observer.copies[1].y, float(2.0 + float(u2 * 10.0 / 5) - 1.0));
  EXPECT_EQ(t->random.Next(), expected.Next());  // exactly two draws were taken
}

TEST(PointPipeline, MusicOffNeverReachesTheNotePlayer) {
  // The note player counts every call it gets in CfCount; it must stay untouched.
  for (int16_t sym : {1, 5, 50, 60, 100, 101}) {
    test::TestProgram t;
    t.SetPlotWindow(10);
    t->state.Sym = sym;
    t->state.CF = 1000;
    t->state.CfCount = 0;
    PointPipeline(*t, 1, 2, 0, 10);
    EXPECT_EQ(t->state.CfCount, 0) << "Sym " << sym;
  }
}

}  // namespace
}  // namespace qel
