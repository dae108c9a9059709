#include "pipeline/point_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "pipeline/plotter.h"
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

TEST(PointPipeline, JitterShiftsByLessThanATenthOfTheRangeWithTwoSharedDraws) {
  test::TestProgram t;
  t.SetPlotWindow(10);
  test::RecordingObserver observer;
  t->observer = &observer;
  t->state.Sym = 70;
  float smallest = 1, largest = -1;
  for (uint64_t seed = 0; seed < 200; ++seed) {
    observer.copies.clear();
    t->random.Seed(seed);
    PointPipeline(*t, 1, 2, 0, 10);
    RandomSource after_two;
    after_two.Seed(seed);
    after_two.Next();
    after_two.Next();
    EXPECT_EQ(t->random.Next(), after_two.Next()) << "exactly two draws, seed " << seed;
    ASSERT_EQ(observer.copies.size(), 2u);
    for (const float shift : {observer.copies[1].x - 1, observer.copies[1].y - 2}) {
      EXPECT_GE(shift, -1.0f) << "seed " << seed;
      EXPECT_LT(shift, 1.0f) << "seed " << seed;
      smallest = std::min(smallest, shift);
      largest = std::max(largest, shift);
    }
  }
  EXPECT_LT(smallest, -0.9f) << "the shifts reach across the whole span";
  EXPECT_GT(largest, 0.9f);
}

// Without an observer a point of Sym 1 is drawn on a short road; an observer sends it the whole
// way. Both must leave the same screen, in plain and texture mode and with the panel hidden.
TEST(PointPipeline, ThePointAloneDrawsTheSameOnTheShortRoadAsOnTheFullOne) {
  struct Case {
    int16_t texture_on, panel_hidden;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE("texture " + std::to_string(c.texture_on) + ", panel hidden " +
                 std::to_string(c.panel_hidden));
    auto draw = [&](bool watched) {
      test::TestProgram t;
      MakeSymbols(*t);
      t->screen().SetPages(0, 0);
      t.SetPlotWindow(10);
      t->state.Sym = 1;
      t->state.TextureOn = c.texture_on;
      t->state.PanelHidden = c.panel_hidden;
      test::RecordingObserver observer;
      if (watched) t->observer = &observer;
      // Points over the whole square and a little beyond it, many falling on one pixel again.
      for (int k = 0; k < 4000; ++k) {
        const float x = float((k * 37) % 241 - 120) / 11, y = float((k * 53) % 233 - 116) / 11;
        PointPipeline(*t, x, y, int16_t(k % 16), 10);
      }
      EXPECT_EQ(observer.copies.size(), watched ? 4000u : 0u);
      const uint8_t* pixels = t->screen().drawing_pixels();
      return std::vector<uint8_t>(pixels, pixels + io::Screen::kWidth * 480);
    };
    EXPECT_EQ(draw(false), draw(true));
  }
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

// Changes the program state while a copy is being emitted, as a key handled by the note player
// would: `change(k)` runs as copy k (from 0, the point itself first) is emitted.
struct ChangingObserver : test::RecordingObserver {
  explicit ChangingObserver(Program& program) : p(program) {}
  void OnCopy(float u, float v, int16_t s) override {
    RecordingObserver::OnCopy(u, v, s);
    if (change) change(copies.size() - 1);
  }
  Program& p;
  std::function<void(size_t)> change;
};

TEST(PointPipeline, ModeIsReadOnceRightAfterThePointItself) {
  struct Case {
    int16_t sym_before, sym_after;
    size_t changed_at;  // the copy during which Sym changes
    std::vector<Copy> expected;
  };
  const std::vector<Case> cases = {
      // A change while the point itself is emitted already chooses the further copies.
      {60, 20, 0, {{3, 1}, {-3, 1}}},
      {1, 30, 0, {{3, 1}, {3, -1}}},
      {20, 1, 0, {{3, 1}}},
      // A later change leaves the remaining copies of the point to the mode it was read as.
      {60, 20, 1, {{3, 1}, {-3, -1}, {-1, -3}, {1, 3}}},
      {100, 1, 2, {{3, 1}, {0.6f, 0.2f}, {2.4f, 0.8f}, {1.2f, 0.4f}, {1.8f, 0.6f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Sym " + std::to_string(c.sym_before) + " -> " + std::to_string(c.sym_after) +
                 " at copy " + std::to_string(c.changed_at));
    test::TestProgram t;
    t.SetPlotWindow(10);
    ChangingObserver observer(*t);
    observer.change = [&](size_t k) {
      if (k == c.changed_at) t->state.Sym = c.sym_after;
    };
    t->observer = &observer;
    t->state.Sym = c.sym_before;
    PointPipeline(*t, 3, 1, 0, 10);
    ASSERT_EQ(observer.copies.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(observer.copies[i].x, c.expected[i].u, 2e-6) << "copy " << i;
      EXPECT_NEAR(observer.copies[i].y, c.expected[i].v, 2e-6) << "copy " << i;
    }
  }
}

TEST(PointPipeline, RotationCountIsFixedButEachStepDividesByTheCurrentSym) {
  struct Case {
    int16_t sym_after;
    size_t changed_at;
  };
  for (const Case& c : std::vector<Case>{{10, 1}, {2, 1}, {101, 2}, {7, 3}}) {
    SCOPED_TRACE("Sym 5 -> " + std::to_string(c.sym_after) + " at copy " +
                 std::to_string(c.changed_at));
    test::TestProgram t;
    t.SetPlotWindow(10);
    ChangingObserver observer(*t);
    observer.change = [&](size_t k) {
      if (k == c.changed_at) t->state.Sym = c.sym_after;
    };
    t->observer = &observer;
    t->state.Sym = 5;
    PointPipeline(*t, 1, 0, 0, 10);
    // Four rotated copies whatever Sym becomes; each turns on from the one before by a full turn
    // over Sym as it is at that step.
    ASSERT_EQ(observer.copies.size(), 5u);
    for (size_t k = 1; k < 5; ++k) {
      const int n = k <= c.changed_at ? 5 : c.sym_after;
      const double turn = std::atan2(observer.copies[k].y, observer.copies[k].x) -
                          std::atan2(observer.copies[k - 1].y, observer.copies[k - 1].x);
      EXPECT_NEAR(std::remainder(turn - 2 * std::numbers::pi / n, 2 * std::numbers::pi), 0, 2e-6)
          << "copy " << k;
      EXPECT_NEAR(std::hypot(observer.copies[k].x, observer.copies[k].y), 1, 2e-6) << "copy " << k;
    }
  }
}

TEST(PointPipeline, MusicAndRecordingAreTestedAgainBeforeEachCopy) {
  // With CF = 1000 the note player only counts its calls in CfCount. The change is seen from copy
  // `changed_at` on, as after a key handled while the copy before it was played.
  struct Case {
    int16_t music, midi;
    size_t changed_at;
    int16_t music_after, midi_after;
    int16_t calls;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 1, 0, 3},  // music switched on while the point played: the three copies play
      {0, 0, 2, 0, 1, 2},  // recording opened during the first copy: the last two play
      {1, 0, 1, 0, 0, 1},  // music switched off after the point: the copies are only drawn
      {1, 0, 3, 0, 1, 4},  // music off but recording on: every copy still plays
      {0, 1, 2, 0, 0, 2},  // recording closed during the first copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("music " + std::to_string(c.music) + " midi " + std::to_string(c.midi) +
                 ", changed at copy " + std::to_string(c.changed_at));
    test::TestProgram t;
    t.SetPlotWindow(10);
    ChangingObserver observer(*t);
    observer.change = [&](size_t k) {
      if (k != c.changed_at) return;
      t->state.MusicOn = c.music_after;
      t->state.MidiOn = c.midi_after;
    };
    t->observer = &observer;
    t->state.Sym = 60;
    t->state.CF = 1000;
    t->state.CfCount = 0;
    t->state.MusicOn = c.music;
    t->state.MidiOn = c.midi;
    PointPipeline(*t, 3, 1, 0, 10);
    EXPECT_EQ(observer.copies.size(), 4u);
    EXPECT_EQ(t->state.CfCount, c.calls);
  }
}

}  // namespace
}  // namespace qel
