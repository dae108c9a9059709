/*
 * Saves a viewport's rows packed end to end, then marks the blocks written since, so that PutBack
 * copies those alone.
 */
#include "machine/kept_viewport.h"

namespace qel::io {

void KeptViewport::Keep(const uint8_t* page, const Viewport& v) {
  if (!pixels_) pixels_.emplace();
  const size_t width = Width(v);
  for (int y = v.y1; y <= v.y2; ++y) {
    std::copy_n(page + y * kWidth + v.x1, width, pixels_->data() + size_t(y - v.y1) * width);
  }
  kept_ = true;
  at_ = v;
  // Earlier marks are stale now: the copy just made already holds those writes.
  drawn_.fill(0);
  drawn_groups_ = 0;
}

void KeptViewport::TouchRect(int x1, int y1, int x2, int y2) {
  const uint64_t blocks = BlockSpan(x1, x2);
  for (int py = y1; py <= y2; ++py) {
    drawn_[py] |= blocks;
    drawn_groups_ |= uint64_t{1} << (py / kRowGroup);
  }
}

}  // namespace qel::io
