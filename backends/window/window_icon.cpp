/*
 * Turns the icon's colour indexes into ARGB pixels through the VGA palette and hands them to SDL
 * as the window's icon.
 */
#include "backends/window/window_icon.h"

#include <SDL2/SDL.h>

#include "machine/vga_palette.h"

namespace qel::io {

void SetWindowIcon(SDL_Window* window) {
  static Uint32 argb[kWindowIconSize_px * kWindowIconSize_px];
  for (int i = 0; i < kWindowIconSize_px * kWindowIconSize_px; ++i) {
    const uint8_t index = kWindowIcon[i] & 15;
    const Rgb& rgb = kVgaPalette[index];
    argb[i] = (index == 0 ? 0u : 0xFF000000u) | Uint32(rgb.r) << 16 | Uint32(rgb.g) << 8 | rgb.b;
  }
  // The surface borrows argb instead of copying it, so the array must outlive it; SDL_FreeSurface
  // leaves the array alone.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(argb, kWindowIconSize_px, kWindowIconSize_px, 32,
                                         kWindowIconSize_px * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;  // a window without its icon still works
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace qel::io
