// The 21 scales and the five note tables that music builds from them once at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel {

inline constexpr int kScaleCount = 21;

struct ScaleInfo {
  std::string_view name;  // 11 characters, scale 15 has 10
  std::array<int16_t, 8> offsets;
};
// Index 0..20 holds scales 1..21.
extern const std::array<ScaleInfo, kScaleCount> kScales;

// Tables indexed [scale 1..21][row 0..15][column]; index 0 of the scale is unused.
struct NoteTables {
  using Double = std::array<std::array<std::array<int16_t, 16>, 16>, kScaleCount + 1>;
  using Triple = std::array<std::array<std::array<int16_t, 64>, 16>, kScaleCount + 1>;
  Double DoubleX{}, DoubleY{};
  Triple Triple1{}, Triple2{}, Triple3{};
};

}  // namespace qel
