// Where the emulated screen goes in a window: the window's first size, and how the picture is
// scaled into a window of any size while its pixels stay sharp. Pure arithmetic, shared by the
// window backend and the title program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace qel::io {

struct PixelSize {
  int w = 0, h = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Room left on the display for the window's title bar and borders.
inline constexpr int kWindowFrameAllowance_px = 64;

// The largest window of the picture's exact shape (4:3 for 640x480) that fits the display's
// usable area with its frame; never smaller than half the picture.
constexpr PixelSize FirstWindowSize(PixelSize picture, PixelSize usable) {
  const int common = std::gcd(picture.w, picture.h);
  const int step_w = picture.w / common, step_h = picture.h / common;
  const int fitting = std::min(usable.w / step_w, (usable.h - kWindowFrameAllowance_px) / step_h);
  const int steps = std::max(fitting, picture.h / 2 / step_h);
  return {steps * step_w, steps * step_h};
}

// How a picture is drawn into an output: first nearest-neighbour by a whole zoom, then, unless
// that already is the target's size, linear down (or up, below one) to the target. Nearest up to
// the next whole multiple keeps every pixel a block of equal size; the linear step only blends
// the blocks' edges, so no row or column comes out thicker than its neighbours.
struct ScalePlan {
  PixelRect target;     // centred in the output, the picture's shape kept
  int whole_zoom = 1;   // the nearest-neighbour step
  bool linear = false;  // the linear step after it
  bool operator==(const ScalePlan&) const = default;
};

constexpr ScalePlan PlanScaling(PixelSize picture, PixelSize output) {
  ScalePlan plan;
  if (picture.w <= 0 || picture.h <= 0 || output.w <= 0 || output.h <= 0) return plan;
  // The side that limits the fit takes the output's whole length; the other follows the shape.
  PixelSize fit = output;
  if (int64_t(output.w) * picture.h <= int64_t(output.h) * picture.w)
    fit.h = std::max(1, int(int64_t(output.w) * picture.h / picture.w));
  else
    fit.w = std::max(1, int(int64_t(output.h) * picture.w / picture.h));
  plan.target = {(output.w - fit.w) / 2, (output.h - fit.h) / 2, fit.w, fit.h};
  const bool whole = fit.w % picture.w == 0 && fit.h == fit.w / picture.w * picture.h;
  plan.whole_zoom = whole ? fit.w / picture.w : std::max(1, (fit.w + picture.w - 1) / picture.w);
  plan.linear = !whole;
  return plan;
}

}  // namespace qel::io
