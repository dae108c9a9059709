// The exact decimal digits of a float, by integer arithmetic on its bits: no rounding anywhere, so
// a caller can round them as it needs (the number text rounds half up on the exact value).
#pragma once

#include <cstdint>

namespace qel {

struct EightDigits {
  uint32_t digits = 0;  // the first eight significant digits, cut: 10^7 .. 10^8 - 1
  int exponent = 0;     // the power of ten of the first of them
};

// For a positive finite value.
EightDigits FirstEightDigits(float v);

}  // namespace qel
