// The standard VGA 16-colour palette, colour index 0..15, as 8-bit red, green, blue. Shared by the
// window backend and the PNG writer so both show the same colours.
#pragma once

#include <array>
#include <cstdint>

namespace qel::platform {

struct Rgb {
  uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

}  // namespace qel::platform
