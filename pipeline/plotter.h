// Puts points on the screen: colour-cycled pixels, or the 3x3 symbols of texture mode.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

struct Program;

// The built-in colour table: 16 symbols of 3 rows of 3 colours.
extern const std::array<uint8_t, 144> kSymbolColours;

void MakeSymbols(Program& p);
void DrawPoint(Program& p, float u, float v, int16_t s);

}  // namespace qel
