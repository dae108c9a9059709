// A float level to a sample: the same as std::lround held to +-32767, for every level the
// synthesizer can make and far beyond, halves and negatives among them.
#include "machine/sound/sample_rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace qel::io {
namespace {

// std::lround held to the sample's bounds; past a long's range, where lround has no answer, the
// bound on the level's side.
int16_t Reference(float level) {
  if (!(std::abs(level) < 0x1p63f)) return level > 0 ? 32767 : -32767;
  return static_cast<int16_t>(std::clamp(std::lround(level), -32767L, 32767L));
}

// The level named with all its digits where the two differ; a sweep stops at the first.
testing::AssertionResult AsReference(float level) {
  const int16_t got = RoundToSample(level), want = Reference(level);
  if (got == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hexfloat << level << " (" << std::defaultfloat << level
                                     << ") gives " << got << ", lround " << want;
}

TEST(SampleRounding, EdgeLevels) {
  constexpr float kBelowHalf = 0.49999997f;  // the float just under 0.5
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  struct Row {
    float level;
    int16_t sample;
  };
  const Row rows[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {kTiny, 0},
      {-kTiny, 0},
      {kBelowHalf, 0},
      {-kBelowHalf, 0},
      {0.5f, 1},
      {-0.5f, -1},
      {1.5f, 2},
      {-1.5f, -2},
      {2.5f, 3},
      {-2.5f, -3},
      {2.4999998f, 2},
      {-2.4999998f, -2},
      {6000.5f, 6001},
      {-6000.5f, -6001},
      {7071.4995f, 7071},
      {-7071.4995f, -7071},
      {32766.5f, 32767},
      {-32766.5f, -32767},
      {32767.0f, 32767},
      {-32767.0f, -32767},
      {32767.5f, 32767},
      {-32767.5f, -32767},
      {32768.0f, 32767},
      {-32768.0f, -32767},
      {8388609.0f, 32767},
      {-8388609.0f, -32767},
      {1e30f, 32767},
      {-1e30f, -32767},
      {kMax, 32767},
      {-kMax, -32767},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RoundToSample(row.level), row.sample) << std::hexfloat << row.level;
    EXPECT_TRUE(AsReference(row.level));
  }
}

// Every float within 64 steps of each whole and each half level from -33000 to 33000, where
// rounding turns.
TEST(SampleRounding, AroundEveryWholeAndHalf) {
  for (int twice = -66000; twice <= 66000; ++twice) {
    const float at = float(twice) / 2;
    float up = at, down = at;
    for (int step = 0; step < 64; ++step) {
      ASSERT_TRUE(AsReference(up));
      ASSERT_TRUE(AsReference(down));
      up = std::nextafter(up, std::numeric_limits<float>::infinity());
      down = std::nextafter(down, -std::numeric_limits<float>::infinity());
    }
  }
}

// Levels drawn at random: evenly over what a sound reaches and beyond its bounds, and from all
// bit patterns but NaNs (floats of every size and sign).
TEST(SampleRounding, RandomLevels) {
  std::mt19937 random(20270104);
  std::uniform_real_distribution<float> level(-40000.0f, 40000.0f);
  for (int i = 0; i < 10'000'000; ++i) ASSERT_TRUE(AsReference(level(random)));
  for (int i = 0; i < 10'000'000; ++i) {
    const float any = std::bit_cast<float>(uint32_t(random()));
    if (std::isnan(any)) continue;
    ASSERT_TRUE(AsReference(any));
  }
}

}  // namespace
}  // namespace qel::io
