#include "program/decimal_digits.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qel {

namespace {

using Uint128 = unsigned __int128;

constexpr Uint128 Power(unsigned base, int n) {
  Uint128 r = 1;
  while (n-- > 0) r *= base;
  return r;
}

// The powers a float's digits need (p from -31 to 52), worked out once: a panel or caption number
// is made thousands of times a second in short drawings.
template <unsigned kBase, int kCount>
constexpr std::array<Uint128, kCount> kPowers = [] {
  std::array<Uint128, kCount> powers{};
  for (int n = 0; n < kCount; ++n) powers[n] = Power(kBase, n);
  return powers;
}();
constexpr int kMostFives = 56, kMostTens = 39;  // 5^55 and 10^38 still fit in 128 bits

// floor(m * 2^e * 10^p), exactly, for a result below 2^64.
uint64_t Scaled(uint32_t m, int e, int p) {
  if (p < 0) {
    // Only values of 10^8 and more get here; they are whole numbers below 2^128.
    return uint64_t((Uint128(m) << e) / kPowers<10, kMostTens>[-p]);
  }
  // m * 5^p in three 64-bit limbs (24 + 121 bits at most), then shifted by p + e.
  const Uint128 five = kPowers<5, kMostFives>[p];
  const Uint128 lo = Uint128(m) * uint64_t(five), hi = Uint128(m) * uint64_t(five >> 64);
  const Uint128 mid = (lo >> 64) + uint64_t(hi);
  const uint64_t l0 = uint64_t(lo), l1 = uint64_t(mid);
  const uint64_t l2 = uint64_t((mid >> 64) + (hi >> 64));
  const int shift = p + e;
  if (shift >= 0) return uint64_t(Uint128(l0) << shift);  // a small whole number times 10^p
  const int s = -shift;
  const Uint128 top = (Uint128(l2) << 64) | l1;
  if (s >= 128) return l2 >> (s - 128);
  if (s >= 64) return uint64_t(top >> (s - 64));
  return uint64_t((top << (64 - s)) | (l0 >> s));
}

}  // namespace

EightDigits FirstEightDigits(float v) {
  uint32_t raw;
  std::memcpy(&raw, &v, sizeof raw);  // as std::bit_cast, which the web build's library lacks
  const uint32_t bits = raw & 0x7FFFFFFF;
  const int biased = int(bits >> 23);
  uint32_t m = bits & 0x7FFFFF;  // v = m * 2^e
  int e = -149;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  // A first guess from the binary exponent, floor(log10(2) * top bit), at most one below the power
  // of ten of the first digit; the digit count corrects it (there is only one power that gives
  // eight digits, wherever the search starts).
  const int top_bit = 31 - std::countl_zero(m) + e;
  int exponent = (top_bit * 78913) >> 18;
  for (;;) {
    const uint64_t d = Scaled(m, e, 7 - exponent);
    if (d >= 100000000) {
      ++exponent;
    } else if (d < 10000000) {
      --exponent;
    } else {
      return {uint32_t(d), exponent};
    }
  }
}

}  // namespace qel
