// Code page 437 glyphs generated at build time from Debian's console fonts: one byte per row,
// most significant bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace qel::io {

extern const std::array<std::array<uint8_t, 16>, 256> kFont8x16;
extern const std::array<std::array<uint8_t, 8>, 256> kFont8x8;

}  // namespace qel::io
