// The generators and their table (number, name, plot range): the one place that says how many
// there are. To add a generator: write its file beside the others with a function of the form
// below, give it a row at the end of kGenerators and its source in this folder's CMakeLists.txt;
// everything that counts generators counts this table. F1..F10 (commands/key_handler.cpp) choose
// the first ten, so an eleventh also needs a key of its own there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
  std::string_view name;  // 11 characters
  float range;            // < 0: drawn at random (range x a fresh uniform number)
  void (*run)(Program&, float Range);
};

// Index 0 holds generator 1 (F1), and so on. Chebyshchev's range is drawn for every drawing: 2.5
// times a fresh uniform number.
inline constexpr auto kGenerators = std::to_array<GeneratorEntry>({
    {"Mira       ", 22.0f, Mira},
    {"KAM Torus  ", 1.0f, KamTorus},
    {"Hopalong   ", 5.0f, Hopalong},
    {"Seahorse   ", 6.0f, Seahorse},
    {"Chebyshchev", -2.5f, Chebyshchev},
    {"Ikeda      ", 3.0f, IkedaAttractor},
    {"Julia      ", 2.0f, Julia},
    {"Ivanov     ", 20.0f, Ivanov},
    {"Icon       ", 1.0f, ChaoticIcon},
    {"Duffing    ", 10.0f, DuffingAttractor},
});
inline constexpr int kGeneratorCount = int(kGenerators.size());

}  // namespace qel
