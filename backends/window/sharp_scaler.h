// Draws the screen's texture into the window by the scale plan: at a whole multiple straight
// with nearest neighbour; otherwise nearest neighbour up to the next whole multiple into a texture
// of its own, then linear to the window's size.
#pragma once

#include <SDL2/SDL.h>

#include "backends/window/window_geometry.h"

namespace qel::io {

class SharpScaler {
 public:
  explicit SharpScaler(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SharpScaler();
  SharpScaler(const SharpScaler&) = delete;
  SharpScaler& operator=(const SharpScaler&) = delete;

  // Clears the renderer's output to black and draws the picture into it (not yet presented).
  void Draw(SDL_Texture* picture, PixelSize picture_size);

 private:
  // The texture of the nearest-neighbour step at this size; nullptr when none can be made.
  SDL_Texture* Zoomed(PixelSize size);

  SDL_Renderer* renderer_;
  SDL_Texture* zoomed_ = nullptr;
  PixelSize zoomed_size_;
};

}  // namespace qel::io
