// The symmetry modes: each Sym value, how the panel shows it, and the copies the point pipeline
// makes of every point. The pipeline and the status line read this one table; the keys that
// choose the modes are the program's action keys (session/program_actions.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "session/program_actions.h"

namespace qel {

enum class CopyRule : uint8_t {
  kPointOnly,  // the point itself
  kRotate,     // Sym - 1 turned copies around the origin
  kOpposite,   // instead of the point, its mirror image through the origin
  kCorners,    // folded into the four corners of the picture square
  kJitter,     // one copy shifted by a random amount
  kScaled,     // copies whose coordinates are factors times x or y
};

// A copy whose coordinates are each a factor times x or y.
struct ScaledCopy {
  float u_factor;
  bool u_from_y;
  float v_factor;
  bool v_from_y;
};

struct SymmetryMode {
  int16_t sym;
  std::string_view panel_text;  // the value on the panel's Sym line
  CopyRule rule;
  int scaled_count = 0;                 // kScaled: the copies, in the order they are emitted
  std::array<ScaledCopy, 4> scaled{};
};

inline constexpr std::array<SymmetryMode, 20> kSymmetryModes = {{
    {1, " 1 ", CopyRule::kPointOnly},
    {2, " 2 ", CopyRule::kRotate},
    {3, " 3 ", CopyRule::kRotate},
    {4, " 4 ", CopyRule::kRotate},
    {5, " 5 ", CopyRule::kRotate},
    {6, " 6 ", CopyRule::kRotate},
    {7, " 7 ", CopyRule::kRotate},
    {8, " 8 ", CopyRule::kRotate},
    {9, " 9 ", CopyRule::kRotate},
    {10, " 10 ", CopyRule::kRotate},
    {20, "< 2 >", CopyRule::kScaled, 1, {{{-1.0f, false, 1.0f, true}}}},
    {30, "< 3 >", CopyRule::kScaled, 1, {{{1.0f, false, -1.0f, true}}}},
    {40, "< 4 >", CopyRule::kScaled, 1, {{{0.5f, false, 0.5f, true}}}},
    {50, "< 5 >", CopyRule::kCorners},
    {60, "< 6 >", CopyRule::kScaled, 3,
     {{{-1.0f, false, -1.0f, true}, {-1.0f, true, -1.0f, false}, {1.0f, true, 1.0f, false}}}},
    {70, "< 7 >", CopyRule::kJitter},
    {80, "< 8 >", CopyRule::kScaled, 1, {{{1.2f, false, 1.2f, true}}}},
    {90, "< 9 >", CopyRule::kScaled, 2, {{{0.5f, false, 0.5f, true}, {1.2f, false, 1.2f, true}}}},
    {100, "< 10 >", CopyRule::kScaled, 4,
     {{{0.2f, false, 0.2f, true}, {0.8f, false, 0.8f, true}, {0.4f, false, 0.4f, true},
       {0.6f, false, 0.6f, true}}}},
    {101, "< 1 >", CopyRule::kOpposite},
}};

// Where the mode of a Sym value stands in the table, or -1; worked out, as the pipeline asks for
// every point.
constexpr int SymmetryIndex(int16_t sym) {
  return sym >= 1 && sym <= 10                     ? sym - 1
         : sym >= 20 && sym <= 100 && sym % 10 == 0 ? 8 + sym / 10
         : sym == 101                               ? 19
                                                    : -1;
}

// The mode of a Sym value, or nullptr.
constexpr const SymmetryMode* FindSymmetry(int16_t sym) {
  const int index = SymmetryIndex(sym);
  return index < 0 ? nullptr : &kSymmetryModes[index];
}
static_assert([] {
  for (const SymmetryMode& mode : kSymmetryModes)
    if (FindSymmetry(mode.sym) != &mode) return false;
  return true;
}(), "FindSymmetry's index follows the table's order");

// Every symmetry key chooses a mode, and every mode has one key.
static_assert([] {
  std::array<int, kSymmetryModes.size()> keys{};
  for (const io::ActionKey& row : io::kActionKeys) {
    if (row.action != io::ProgramAction::kSymmetry) continue;
    for (int i = 0; i < row.keys.size(); ++i) {
      const int index = SymmetryIndex(int16_t(row.value + i));
      if (index < 0) return false;
      ++keys[size_t(index)];
    }
  }
  for (const int n : keys)
    if (n != 1) return false;
  return true;
}(), "one key for every symmetry mode");

// The one mode that adds no copy, so a point in it is drawn as it is.
inline constexpr int16_t kPointOnlySym = 1;
static_assert([] {
  for (const SymmetryMode& mode : kSymmetryModes)
    if ((mode.rule == CopyRule::kPointOnly) != (mode.sym == kPointOnlySym)) return false;
  return true;
}(), "kPointOnlySym is the only mode of the point alone");

}  // namespace qel
