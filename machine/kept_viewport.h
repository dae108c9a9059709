// A part of the screen set up the same way again and again, kept as it once was: putting it back
// copies only the 16-pixel blocks drawn on since, not the whole part. The screen tells it of every
// write to the drawing page and forgets it when the page's content is lost or changes page.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "machine/blank_page.h"

namespace qel::io {

class KeptViewport {
 public:
  static constexpr int kWidth = 640;  // pixels a row of a page
  static constexpr int kMaxHeight = 480;
  struct Viewport {  // absolute pixels, inclusive
    int x1, y1, x2, y2;
  };

  // Keeps these pixels of the page as they are now.
  void Keep(const uint8_t* page, const Viewport& v);
  // Puts back into the page what was drawn on in this viewport since it was kept or last put back,
  // calling copied(y, x1, x2) for each run of pixels it copies. Returns false, changing nothing,
  // unless this viewport is the one kept.
  template <class Copied>
  bool PutBack(uint8_t* page, const Viewport& v, Copied&& copied);
  void Forget() { kept_ = false; }

  // From the screen's write paths; a point is inline, as the plotter's path is (and never
  // negative: divided unsigned, it takes a shift alone).
  void Touch(int px, int py) {
    drawn_[py] |= uint64_t{1} << (unsigned(px) / kBlockWidth);
    drawn_groups_ |= uint64_t{1} << (unsigned(py) / kRowGroup);
  }
  void TouchRect(int x1, int y1, int x2, int y2);  // inclusive

 private:
  // The blocks that columns x1..x2 (from 0, x1 <= x2) fall in.
  static uint64_t BlockSpan(int x1, int x2) {
    const int first = x1 / kBlockWidth, last = x2 / kBlockWidth;
    const uint64_t up_to_last = last >= 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
    return up_to_last & ~((uint64_t{1} << first) - 1);
  }
  static size_t Width(const Viewport& v) { return size_t(v.x2) + 1 - size_t(v.x1); }
  bool Is(const Viewport& v) const {
    return kept_ && v.x1 == at_.x1 && v.y1 == at_.y1 && v.x2 == at_.x2 && v.y2 == at_.y2;
  }

  // Per pixel row the 16-pixel blocks drawn on anywhere since the viewport was kept or put back:
  // only those parts of it can differ from the kept pixels.
  static constexpr int kBlockWidth = 16;
  std::array<uint64_t, kMaxHeight> drawn_{};
  // Per group of 8 rows, whether any of them has a block in drawn_.
  static constexpr int kRowGroup = 8;
  static_assert(kMaxHeight / kRowGroup <= 64);
  uint64_t drawn_groups_ = 0;  // one bit a group
  bool kept_ = false;
  Viewport at_{};
  // The kept viewport's rows one after the other, in a page made by the first Keep: the rest of
  // it is never written, so it costs no memory.
  std::optional<BlankPage> pixels_;
};

template <class Copied>
bool KeptViewport::PutBack(uint8_t* page, const Viewport& v, Copied&& copied) {
  if (!Is(v)) return false;
  const uint8_t* kept = pixels_->data();
  const size_t width = Width(v);
  const uint64_t inside = BlockSpan(v.x1, v.x2);
  // Most groups have nothing drawn in them.
  for (uint64_t groups = std::exchange(drawn_groups_, 0); groups != 0; groups &= groups - 1) {
    const int group = std::countr_zero(groups);
    for (int y = group * kRowGroup; y < (group + 1) * kRowGroup; ++y) {
      const uint64_t blocks_here = drawn_[y] & (y >= v.y1 && y <= v.y2 ? inside : 0);
      drawn_[y] = 0;  // what was drawn outside the viewport matters only to it
      for (uint64_t blocks = blocks_here; blocks != 0; blocks &= blocks - 1) {
        const int x1 = std::max(std::countr_zero(blocks) * kBlockWidth, v.x1);
        const int x2 = std::min((std::countr_zero(blocks) + 1) * kBlockWidth - 1, v.x2);
        const size_t at = size_t(y) * kWidth + x1;
        const uint8_t* from = kept + size_t(y - v.y1) * width + size_t(x1 - v.x1);
        if (x2 - x1 + 1 == kBlockWidth) {
          std::memcpy(page + at, from, kBlockWidth);
        } else {
          std::copy(from, from + (x2 - x1 + 1), page + at);
        }
        copied(y, x1, x2);
      }
    }
  }
  return true;
}

}  // namespace qel::io
