/*
 * Scales a picture of 4-bit colour indexes straight into an SDL window surface and sends only the
 * rectangle that changed. Paint is the way in: it refreshes the cached taps, packed colours and
 * feedback text when sizes, pixel format or text differ from the last call, and such a difference
 * turns a partial paint into a whole one. Changed picture rows are then turned through the reach
 * tables into output rectangles for PaintRect, and the feedback goes on last, since PaintRect
 * writes over whatever lies there. The caches must be settled before painting, because PaintRect
 * and PaintFeedback read them unchecked.
 */
#include "backends/window/surface_painter.h"

#include <algorithm>
#include <cstring>

#include "machine/vga_palette.h"

namespace qel::io {
namespace {

// One pixel of the surface's format: its low bytes, in memory order.
void StorePixel(uint8_t* at, uint32_t value, int bytes) {
  if (bytes == 4) {
    std::memcpy(at, &value, 4);
    return;
  }
  // On a big-endian machine the low bytes sit at the end of the word, so they are shifted to the
  // front for memcpy to take: by 8 bits for 3 bytes, by 16 for 2.
  if (SDL_BYTEORDER == SDL_BIG_ENDIAN) value <<= 8 * (4 - bytes);
  std::memcpy(at, &value, size_t(bytes));
}

// A colour times 256 along one axis: picture pixels x and x + 1 mixed by share/256.
struct Rgb256 {
  int r, g, b;
};
Rgb256 Mix(const uint8_t* row, const SharpTap& tap) {
  const Rgb& a = kVgaPalette[row[tap.from] & 15];
  // A share of 0 returns before the next pixel is read, which for a tap on the last column would
  // lie outside the row.
  if (tap.next_256 == 0) return {a.r * 256, a.g * 256, a.b * 256};
  const Rgb& b = kVgaPalette[row[tap.from + 1] & 15];
  const int keep = 256 - tap.next_256;
  return {a.r * keep + b.r * tap.next_256, a.g * keep + b.g * tap.next_256,
          a.b * keep + b.b * tap.next_256};
}

}  // namespace

uint32_t SurfacePainter::Pack(const SDL_PixelFormat* format, int r, int g, int b) const {
  // With four bytes and no bits lost per channel the shifts alone place the colour, and Amask
  // makes it opaque. Other formats go through SDL_MapRGB, which fits the channels to fewer bits.
  if (format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
      format->Bloss == 0) {
    return uint32_t(r) << format->Rshift | uint32_t(g) << format->Gshift |
           uint32_t(b) << format->Bshift | format->Amask;
  }
  return SDL_MapRGB(format, uint8_t(r), uint8_t(g), uint8_t(b));
}

void SurfacePainter::Plan(PixelSize picture, PixelSize output) {
  picture_ = picture;
  output_ = output;
  const ScalePlan plan = PlanScaling(picture, output);
  target_ = plan.target;
  columns_ = SharpTaps(picture.w, plan.whole_zoom, target_.w);
  rows_ = SharpTaps(picture.h, plan.whole_zoom, target_.h);
  column_reach_ = ReachOf(columns_, picture.w);
  row_reach_ = ReachOf(rows_, picture.h);
}

void SurfacePainter::PaintRect(const uint8_t* picture, SDL_Surface* surface, int r1, int r2, int c1,
                               int c2) {
  const int width = picture_.w;
  const SDL_PixelFormat* format = surface->format;
  const int bytes = format->BytesPerPixel;
  for (int r = r1; r <= r2; ++r) {
    const SharpTap& down = rows_[size_t(r)];
    const uint8_t* upper = picture + size_t(down.from) * width;
    const uint8_t* lower = down.next_256 ? upper + width : upper;
    auto* out = static_cast<uint8_t*>(surface->pixels) + size_t(target_.y + r) * surface->pitch +
                size_t(target_.x + c1) * bytes;
    for (int c = c1; c <= c2; ++c, out += bytes) {
      const SharpTap& across = columns_[size_t(c)];
      if (down.next_256 == 0 && across.next_256 == 0) {  // inside a block: the colour itself
        StorePixel(out, packed_[upper[across.from] & 15], bytes);
        continue;
      }
      const Rgb256 top = Mix(upper, across), bottom = Mix(lower, across);
      const int keep = 256 - down.next_256, take = down.next_256;
      // Both mixes carry a factor of 256, so 32768 is one half and the shift by 16 removes both.
      // Channels 0 and 170 with an across share of 64 and no down share give 10880, then 2818048
      // >> 16 = 43, for 42.5.
      auto channel = [&](int t, int b) { return (t * keep + b * take + 32768) >> 16; };
      StorePixel(out,
                 Pack(format, channel(top.r, bottom.r), channel(top.g, bottom.g),
                      channel(top.b, bottom.b)),
                 bytes);
    }
  }
}

void SurfacePainter::PaintFeedback(SDL_Surface* surface) {
  const PixelRect& box = feedback_.box;
  const SDL_PixelFormat* format = surface->format;
  const int bytes = format->BytesPerPixel;
  const uint32_t ink = Pack(format, kFeedbackInk_rgb, kFeedbackInk_rgb, kFeedbackInk_rgb);
  const uint32_t paper = Pack(format, kFeedbackPaper_rgb, kFeedbackPaper_rgb, kFeedbackPaper_rgb);
  for (int y = std::max(0, box.y); y < std::min(surface->h, box.y + box.h); ++y) {
    const uint8_t* lit = feedback_ink_.data() + size_t(y - box.y) * size_t(box.w);
    auto* out = static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
    // The ink is indexed from the box's own corner, so a box reaching past the surface is clipped
    // without shifting its letters.
    for (int x = std::max(0, box.x); x < std::min(surface->w, box.x + box.w); ++x)
      StorePixel(out + size_t(x) * bytes, lit[x - box.x] ? ink : paper, bytes);
  }
}

bool SurfacePainter::Paint(SDL_Window* window, const uint8_t* picture, PixelSize size,
                           const std::vector<RowChange>& changes, bool whole,
                           FeedbackText feedback) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // made again after a resize
  if (!surface || surface->format->BytesPerPixel < 2) return false;
  if (picture_ != size || output_ != PixelSize{surface->w, surface->h}) {
    Plan(size, {surface->w, surface->h});
    whole = true;
  }
  if (surface->format->format != format_) {
    format_ = surface->format->format;
    for (size_t i = 0; i < packed_.size(); ++i)
      packed_[i] = Pack(surface->format, kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b);
    whole = true;
  }
  if (target_.w <= 0 || target_.h <= 0) return true;
  // Other text, or the same elsewhere: painted afresh over a clean window.
  FeedbackPlan plan = PlanFeedback(output_, target_, feedback.text, feedback.may_cover_picture);
  if (plan != feedback_) {
    feedback_ = std::move(plan);
    feedback_ink_ = FeedbackInk(feedback_);
    whole = true;
  }
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  SDL_Rect sent{0, 0, surface->w, surface->h};
  if (whole) {
    PaintRect(picture, surface, 0, target_.h - 1, 0, target_.w - 1);
  } else {
    // The bounds start inside out so that the first painted change sets all four; if none is
    // painted, sent gets a negative size and nothing is sent.
    int top = target_.h, bottom = -1, left = target_.w, right = -1;
    for (const RowChange& change : changes) {
      const int r1 = row_reach_.first[size_t(change.y)], r2 = row_reach_.last[size_t(change.y)];
      int x1 = change.x1, x2 = change.x2;  // below half size some pixels are shown by none
      while (x1 < x2 && column_reach_.first[size_t(x1)] > column_reach_.last[size_t(x1)]) ++x1;
      while (x2 > x1 && column_reach_.first[size_t(x2)] > column_reach_.last[size_t(x2)]) --x2;
      const int c1 = column_reach_.first[size_t(x1)], c2 = column_reach_.last[size_t(x2)];
      // The trimming stops at one column, so a change whose only column is shown by no output
      // pixel still has c1 > c2 here.
      if (r1 > r2 || c1 > c2) continue;
      PaintRect(picture, surface, r1, r2, c1, c2);
      top = std::min(top, r1), bottom = std::max(bottom, r2);
      left = std::min(left, c1), right = std::max(right, c2);
    }
    sent = {target_.x + left, target_.y + top, right - left + 1, bottom - top + 1};
  }
  // Text over the picture is painted again over what the picture painted there.
  const SDL_Rect box{feedback_.box.x, feedback_.box.y, feedback_.box.w, feedback_.box.h};
  SDL_Rect covered;
  if (!feedback_.lines.empty() &&
      (whole || (sent.w > 0 && sent.h > 0 && SDL_IntersectRect(&sent, &box, &covered)))) {
    PaintFeedback(surface);
    // PaintFeedback redraws the whole box even where only a corner was touched, so the sent
    // rectangle grows to take it in.
    if (!whole) SDL_UnionRect(&sent, &box, &sent);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (sent.w <= 0 || sent.h <= 0) return true;
  return SDL_UpdateWindowSurfaceRects(window, &sent, 1) == 0;
}

}  // namespace qel::io
