// Paints the emulated screen into a window's own pixels at any size, sharply scaled by the scale
// plan (nearest neighbour by a whole zoom, then linear to the window), making again only the
// window pixels that take something of a changed picture pixel. No renderer composes the whole
// window each frame, which on a machine without a graphics processor costs a core or more.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "backends/window/sharp_taps.h"
#include "backends/window/window_feedback.h"
#include "backends/window/window_geometry.h"

namespace qel::io {

class SurfacePainter {
 public:
  // The picture's rows that changed, each with its first and last changed column.
  struct RowChange {
    int y, x1, x2;
  };

  // Paints `changes` of the picture (width x height colour indexes) into the window's surface,
  // then the feedback, and sends what it painted; with `whole`, paints everything, the bars
  // black. False when the window has no surface of its own: then nothing was painted.
  bool Paint(SDL_Window* window, const uint8_t* picture, PixelSize size,
             const std::vector<RowChange>& changes, bool whole, FeedbackText feedback = {});

 private:
  // Taps and reach for the picture in this output, made again when either size changes.
  void Plan(PixelSize picture, PixelSize output);
  // Window pixels rows r1..r2, columns c1..c2 of the target (relative to it).
  void PaintRect(const uint8_t* picture, SDL_Surface* surface, int r1, int r2, int c1, int c2);
  uint32_t Pack(const SDL_PixelFormat* format, int r, int g, int b) const;
  void PaintFeedback(SDL_Surface* surface);

  PixelSize picture_, output_;
  PixelRect target_;
  std::vector<SharpTap> columns_, rows_;
  TapReach column_reach_, row_reach_;
  uint32_t format_ = SDL_PIXELFORMAT_UNKNOWN;
  std::array<uint32_t, 16> packed_{};  // the 16 colours in the surface's format
  FeedbackPlan feedback_;              // as painted
  std::vector<uint8_t> feedback_ink_;
};

}  // namespace qel::io
