#include "pipeline/plotter.h"

#include "machine/vga_palette.h"
#include "program/program.h"

namespace qel {

// Symbol k: a bead of colour k with arms of (k + 8) mod 16 and fixed bevel corners.
const std::array<uint8_t, 144> kSymbolColours = [] {
  std::array<uint8_t, 144> table{};
  for (int k = 0; k < 16; ++k) {
    const uint8_t c = static_cast<uint8_t>((k + 8) % 16);
    const std::array<uint8_t, 9> rows = {io::kDarkGrey, c, io::kLightGrey, c,
                                         static_cast<uint8_t>(k), c, io::kWhite, c,
                                         io::kBlack};
    for (int i = 0; i < 9; ++i) table[k * 9 + i] = rows[i];
  }
  return table;
}();

void MakeSymbols(Program& p) {
  io::Screen& screen = p.screen();
  // Built out of sight on page 1, then copied into the images.
  screen.SetMode(io::ScreenMode::Vga640x350x2);
  screen.SetPages(1, 0);
  int n = 0;
  for (int k = 0; k < 16; ++k) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 3 * k; i <= 3 * k + 2; ++i) screen.SetPixel(i, j, kSymbolColours[n++]);
    }
  }
  for (int k = 0; k < 16; ++k) p.symbols[k] = screen.CopyImage(3 * k, 0, 3 * k + 2, 2);
}

}  // namespace qel
