// The windows' icon: a Mira attractor drawn by the build from the program's own map.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace qel::io {

inline constexpr int kWindowIconSize_px = 64;
// Colour indexes, rows top-down; colour 0 is transparent. Made by tools/make_icon.cpp.
extern const uint8_t kWindowIcon[kWindowIconSize_px * kWindowIconSize_px];

void SetWindowIcon(SDL_Window* window);

}  // namespace qel::io
