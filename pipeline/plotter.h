// Puts points on the screen: colour-cycled pixels, or the 3x3 symbols of texture mode.
#pragma once

#include <array>
#include <cstdint>

#include "program/program.h"

namespace qel {

// The built-in colour table: 16 symbols of 3 rows of 3 colours.
extern const std::array<uint8_t, 144> kSymbolColours;

void MakeSymbols(Program& p);

// Inline, being done for nearly every point: a call here costs the generator's loop more than
// the drawing itself.
[[gnu::always_inline]] inline void DrawPoint(Program& p, float u, float v, int16_t s) {
  io::Screen& screen = p.screen();
  if (p.state.TextureOn == 0) {
    // One read and one write; a point outside the drawing area changes nothing.
    uint8_t* pixel = screen.PixelToChange(u, v);
    if (pixel) *pixel = p.state.PanelHidden == 0 ? static_cast<uint8_t>((*pixel + 9) & 15) : 0;
    return;
  }
  // Stands on the point; a symbol that does not fit the drawing area is not drawn.
  screen.DrawImage(u, v, p.symbols[s & 15]);
}

}  // namespace qel
