// The generators and their table: the one place that says how many there are and what each is
// called. The main loop draws from it; the manual page, the page's pad, the benchmarks and the
// tests read it, and a test holds README's lists of generators to it. To add a generator: its two
// files beside the others (a function of the form below, with its tests in tests/unit), its
// declaration here, one row at the end of kGenerators and its source in this folder's
// CMakeLists.txt. Generator n is chosen by the n-th key of the generator rows of the program's
// action keys (F1..F10, session/program_actions.h), so an eleventh also needs a key row there; the
// check below says so.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "program/program_state.h"
#include "session/program_actions.h"

namespace qel {

struct Program;

void Mira(Program& p, float Range);
void KamTorus(Program& p, float Range);
void Hopalong(Program& p, float Range);
void Seahorse(Program& p, float Range);
void Chebyshchev(Program& p, float Range);
void IkedaAttractor(Program& p, float Range);
void Julia(Program& p, float Range);
void Ivanov(Program& p, float Range);
void ChaoticIcon(Program& p, float Range);
void DuffingAttractor(Program& p, float Range);

struct GeneratorEntry {
  std::string_view name;  // as the panel shows it (padded to its 11 characters) and lists name it
  float range;            // < 0: drawn at random (range x a fresh uniform number)
  void (*run)(Program&, float Range);
  int break_after = 0;              // where the page's narrow buttons may break it; 0: nowhere
  std::string_view long_name = {};  // in the descriptions, where it differs from the name
};

// Index 0 holds generator 1 (F1), and so on. Chebyshchev's range is drawn for every drawing: 2.5
// times a fresh uniform number.
inline constexpr auto kGenerators = std::to_array<GeneratorEntry>({
    {"Mira", 22.0f, Mira},
    {"KAM Torus", 1.0f, KamTorus},
    {"Hopalong", 5.0f, Hopalong, 4},
    {"Seahorse", 6.0f, Seahorse, 3},
    {"Chebyshchev", -2.5f, Chebyshchev, 5},
    {"Ikeda", 3.0f, IkedaAttractor},
    {"Julia", 2.0f, Julia},
    {"Ivanov", 20.0f, Ivanov},
    {"Icon", 1.0f, ChaoticIcon, 0, "Chaotic Icon"},
    {"Duffing", 10.0f, DuffingAttractor},
});
inline constexpr int kGeneratorCount = int(kGenerators.size());

constexpr std::string_view LongName(const GeneratorEntry& g) {
  return g.long_name.empty() ? g.name : g.long_name;
}

static_assert([] {
  for (const GeneratorEntry& g : kGenerators)
    if (g.name.size() > decltype(ProgramState::GeneratorName)::size()) return false;
  return true;
}(), "every name fits the panel's field");

static_assert([] {
  for (int number = 1; number <= kGeneratorCount; ++number)
    if (io::GeneratorKey(number).empty()) return false;
  return io::GeneratorKey(kGeneratorCount + 1).empty();
}(), "a key for every generator, and a generator for every generator key");

// The names, or the long names, in the table's order: "Mira, KAM Torus, ..., Duffing".
inline std::string GeneratorList(bool long_names) {
  std::string list;
  for (const GeneratorEntry& g : kGenerators)
    list += (list.empty() ? "" : ", ") + std::string(long_names ? LongName(g) : g.name);
  return list;
}

}  // namespace qel
