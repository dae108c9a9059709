// Colour indexes as the browser's RGBA pixels, in the 16 VGA colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/vga_palette.h"

namespace qel::io {

inline void ToRgba(const uint8_t* indexes, size_t count, std::vector<uint8_t>& rgba) {
  rgba.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const Rgb& c = kVgaPalette[indexes[i] & 15];
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 255;
  }
}

}  // namespace qel::io
