// The ten generators and their table (number, name, plot range).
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
// Index 0..9 holds generators 1..10.
extern const std::array<GeneratorEntry, 10> kGenerators;

}  // namespace qel
