#include "program/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <utility>
#include <vector>

namespace qel {
namespace {

// A draw as its 24-bit integer, failing the test if it is not k * 2^-24 with 0 <= k < 2^24.
uint32_t Bits(float draw) {
  const float scaled = draw * 0x1p24f;
  EXPECT_GE(draw, 0.0f);
  EXPECT_LT(draw, 1.0f);
  EXPECT_EQ(scaled, std::floor(scaled)) << draw;
  return static_cast<uint32_t>(scaled);
}

// Drawings re-seed from the time of day, so a drawing that ends quickly is followed by one
// seeded a few hundredths later; its numbers must be new, not the last ones moved along.
TEST(RandomSource, NeighbouringHundredthsShareNoDraws) {
  constexpr int kSeeds = 10000, kSide = 10, kDraws = 16;
  const double noon = 12 * 3600.0;
  // (value, seed index) for the seeds and kSide more on either end.
  std::vector<std::pair<uint32_t, int>> draws;
  for (int seed = -kSide; seed < kSeeds + kSide; ++seed) {
    RandomSource source;
    source.SeedFromTimeOfDay(noon + seed / 100.0);
    for (int d = 0; d < kDraws; ++d) draws.emplace_back(Bits(source.Next()), seed);
  }
  std::sort(draws.begin(), draws.end());
  const auto counted = [&](int a, int b) {  // within kSide, and one of the two is a tested seed
    const int gap = std::abs(a - b);
    return gap >= 1 && gap <= kSide && (std::min(a, b) >= 0 || std::max(a, b) < kSeeds);
  };
  long collisions = 0;
  for (size_t first = 0; first < draws.size();) {
    size_t end = first;
    while (end < draws.size() && draws[end].first == draws[first].first) ++end;
    for (size_t a = first; a < end; ++a) {
      for (size_t b = a + 1; b < end; ++b) collisions += counted(draws[a].second, draws[b].second);
    }
    first = end;
  }
  // Pairs of seeds compared: for a gap k of 1..10, the kSeeds pairs starting at a tested seed
  // and the k starting before the first one, so 10 * 10000 + 55 = 100055 pairs. Each compares
  // 16 x 16 draws that are equal by chance with probability 2^-24: 100055 * 256 / 2^24 = 1.53
  // collisions expected. Poisson(1.53) reaches 10 with probability 5e-6; a sequence shifted by
  // one draw per hundredth would give 105 per seed, about a million.
  const double expected = (10.0 * kSeeds + 55) * kDraws * kDraws * 0x1p-24;
  EXPECT_NEAR(expected, 1.53, 0.01);
  EXPECT_LT(collisions, 10) << "expected by chance: " << expected;
}

// A fixed clock gives a fixed run: the time of day seeds as its nearest hundredth, also a hair
// below half a hundredth, where adding 0.5 before cutting off would round up.
TEST(RandomSource, TimeOfDaySeedsAsItsNearestHundredth) {
  struct Case {
    double seconds;
    uint64_t hundredths;
  };
  const Case cases[] = {
      {0, 0},
      {0.004, 0},
      {0.006, 1},
      {43200, 4320000},
      {86399.994, 8639999},
      {0.004999999999999999, 0},  // times 100: the double just below 0.5
  };
  for (const Case& c : cases) {
    RandomSource by_time, by_seed;
    by_time.SeedFromTimeOfDay(c.seconds);
    by_seed.Seed(c.hundredths);
    EXPECT_EQ(by_time.Next(), by_seed.Next()) << std::setprecision(17) << c.seconds << " s";
  }
}

// Chi-square over 64 equal bins; 103.44 is the 0.1 % point for 63 degrees of freedom.
double ChiSquare(const std::vector<float>& draws) {
  std::array<long, 64> bins{};
  for (float draw : draws) ++bins[Bits(draw) >> 18];
  const double expected = double(draws.size()) / bins.size();
  double chi2 = 0;
  for (long count : bins) chi2 += (count - expected) * (count - expected) / expected;
  return chi2;
}

TEST(RandomSource, DrawsAreUniform) {
  constexpr int kCount = 1000000;
  const double noon = 12 * 3600.0;
  std::vector<float> one_stream, first_of_each_seed;
  RandomSource stream;
  stream.SeedFromTimeOfDay(noon);
  for (int i = 0; i < kCount; ++i) {
    one_stream.push_back(stream.Next());
    RandomSource fresh;
    fresh.Seed(uint64_t(noon * 100) + uint64_t(i));
    first_of_each_seed.push_back(fresh.Next());
  }
  EXPECT_LT(ChiSquare(one_stream), 103.44) << "a million draws after one seed";
  EXPECT_LT(ChiSquare(first_of_each_seed), 103.44) << "the first draw of a million seeds";
}

}  // namespace
}  // namespace qel
