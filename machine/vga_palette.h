// The standard VGA 16-colour palette, colour index 0..15, as 8-bit red, green, blue, and the
// colours by name. Shared by the window backend and the PNG writer so both show the same colours;
// everything that draws names its colours here.
#pragma once

#include <array>
#include <cstdint>

namespace qel::io {

struct Rgb {
  uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

enum Colour : uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};
static_assert(kWhite + 1 == kVgaPalette.size());

}  // namespace qel::io
