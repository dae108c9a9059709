// The first eight digits by integer arithmetic agree with the C library's exact decimal expansion
// over a wide sweep of floats, their edges and every kind of exact half.
#include "program/decimal_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace qel {
namespace {

// printf's %e with enough digits prints a float's binary value exactly; the first eight are cut.
EightDigits Expanded(float v) {
  char text[200];
  std::snprintf(text, sizeof text, "%.*e", 150, double(v));
  std::string digits;
  const char* c = text;
  for (; *c != 'e'; ++c) {
    if (*c != '.') digits += *c;
  }
  return {uint32_t(std::stoul(digits.substr(0, 8))), std::atoi(c + 1)};
}

void ExpectSameDigits(const std::vector<float>& values) {
  int differ = 0;
  for (const float v : values) {
    const EightDigits got = FirstEightDigits(v), want = Expanded(v);
    if (got.digits == want.digits && got.exponent == want.exponent) continue;
    ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << ": " << got.digits << "e"
                  << got.exponent << ", the exact value starts " << want.digits << "e"
                  << want.exponent;
    if (++differ == 10) return;
  }
}

TEST(FirstEightDigits, ASweepOverAllPositiveFloats) {
  std::vector<float> values;
  for (uint32_t bits = 1; bits < 0x7F800000u; bits += 1999) {
    values.push_back(std::bit_cast<float>(bits));
  }
  ASSERT_GT(values.size(), 1'000'000u);
  ExpectSameDigits(values);
}

TEST(FirstEightDigits, EdgesOfTheRangeAndOfEachPower) {
  std::vector<float> values = {std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min()};
  for (uint32_t bits = 1; bits < 4096; ++bits) values.push_back(std::bit_cast<float>(bits));
  auto with_neighbours = [&](float v) {
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0f));
    values.push_back(std::nextafter(v, std::numeric_limits<float>::infinity()));
  };
  for (int k = -149; k <= 127; ++k) with_neighbours(std::ldexp(1.0f, k));
  for (int k = -45; k <= 38; ++k) {
    with_neighbours(std::strtof(("1e" + std::to_string(k)).c_str(), nullptr));
  }
  std::vector<float> finite;
  for (const float v : values) {
    if (v > 0 && std::isfinite(v)) finite.push_back(v);
  }
  ExpectSameDigits(finite);
}

// An exact half of the seventh digit: eight digits ending in 5 and nothing after them. They are
// m * 2^-n for odd m and m * 5^n of eight digits, and the eight-digit whole numbers ending in 5.
TEST(FirstEightDigits, EveryKindOfExactHalf) {
  std::vector<float> values;
  for (uint32_t b = 10000005; b < (1u << 24); b += 10 * 997) values.push_back(float(b));
  uint64_t five = 1;
  for (int n = 1; n <= 11; ++n) {
    five *= 5;
    const uint64_t low = (10000000 + five - 1) / five, high = 100000000 / five;
    const uint64_t step = 2 * std::max<uint64_t>(1, (high - low) / 4000);  // keeps m odd
    for (uint64_t m = low | 1; m < high && m < (1u << 24); m += step) {
      values.push_back(std::ldexp(float(m), -n));
    }
  }
  ASSERT_GT(values.size(), 5000u);
  for (const float v : values) {
    ASSERT_EQ(FirstEightDigits(v).digits % 10, 5u) << std::hexfloat << v;
  }
  ExpectSameDigits(values);
}

}  // namespace
}  // namespace qel
