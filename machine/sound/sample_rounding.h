// A float level to a 16-bit sample: rounded half away from zero, as std::lround rounds, and held
// to +-32767. Inline and branch-free, as it runs for every sample rendered.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qel::io {

inline int16_t RoundToSample(float level) {
  // The bounds are whole, so holding before rounding gives what holding after would; min inside
  // max sends a NaN to the lowest sample.
  const double held = std::max(-32767.0f, std::min(level, 32767.0f));
  // A float has 24 bits, a double 53: held + 0.5 (or - 0.5) is exact, so truncating it rounds.
  return static_cast<int16_t>(static_cast<int32_t>(held + std::copysign(0.5, held)));
}

}  // namespace qel::io
