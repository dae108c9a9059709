/*
 * Scales the picture's texture to the renderer's output in one or two copies, as PlanScaling
 * decides on each Draw. The texture between the two copies is kept and made anew only when its
 * size changes.
 */
#include "backends/window/sharp_scaler.h"

namespace qel::io {

SharpScaler::~SharpScaler() {
  if (zoomed_) SDL_DestroyTexture(zoomed_);
}

SDL_Texture* SharpScaler::Zoomed(PixelSize size) {
  if (zoomed_ && zoomed_size_ == size) return zoomed_;
  if (zoomed_) SDL_DestroyTexture(zoomed_);
  // Cleared before the early return, so that no pointer to the destroyed texture remains.
  zoomed_ = nullptr;
  if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
  zoomed_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.w,
                              size.h);
  zoomed_size_ = size;
  return zoomed_;
}

void SharpScaler::Draw(SDL_Texture* picture, PixelSize picture_size) {
  PixelSize output;
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  const ScalePlan plan = PlanScaling(picture_size, output);
  SDL_Texture* source = picture;
  // An earlier Draw may have left the picture on linear, which would blur the first copy.
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  // With whole_zoom 3, a 640 by 350 picture goes through a texture of 1920 by 1050.
  if (plan.linear && plan.whole_zoom > 1) {
    SDL_Texture* zoomed =
        Zoomed({picture_size.w * plan.whole_zoom, picture_size.h * plan.whole_zoom});
    // Without a texture to draw into, linear straight from the picture is the next best.
    if (zoomed && SDL_SetRenderTarget(renderer_, zoomed) == 0) {
      SDL_RenderCopy(renderer_, picture, nullptr, nullptr);
      // Back to the window's output, or the clear below would wipe the zoomed picture.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = zoomed;
    }
  }
  SDL_SetTextureScaleMode(source, plan.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (plan.target.w <= 0 || plan.target.h <= 0) return;
  const SDL_Rect target{plan.target.x, plan.target.y, plan.target.w, plan.target.h};
  SDL_RenderCopy(renderer_, source, nullptr, &target);
}

}  // namespace qel::io
