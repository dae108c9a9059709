// The angles the drawings and the symmetry copies turn by, to six decimals as the program has
// always written them: std::numbers::pi would move every rotated point and change the pictures.
#pragma once

namespace qel {

inline constexpr float kFullTurn = 6.283184f;
inline constexpr float kHalfTurn = 3.141592f;
inline constexpr float kQuarterTurn = 1.570796f;
inline constexpr float kThreeQuarterTurn = 4.712388f;

}  // namespace qel
