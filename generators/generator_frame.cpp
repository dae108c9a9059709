/*
 * Rounds a double to a 32-bit integer for the generators, reporting failure instead of making an
 * undefined cast.
 */
#include "generators/generator_frame.h"

#include "commands/key_handler.h"

namespace qel {

std::optional<int32_t> RoundHalfEven(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = std::floor(v);
  const double fraction = v - r;
  // 2.5 stays at 2 and 3.5 becomes 4; -2.5 has the odd floor -3 and so goes up to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

}  // namespace qel
