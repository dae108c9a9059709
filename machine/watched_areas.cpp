#include "machine/watched_areas.h"

#include <algorithm>

namespace qel::io {

void WatchedAreas::Watch(const Rect& rect) {
  int slot = next_;
  for (int n = 0; n < kWatched; ++n) {
    if (watched_[n].Is(rect)) slot = n;
  }
  if (slot == next_) next_ = (next_ + 1) % kWatched;
  watched_[slot] = {rect.x1, rect.y1, rect.x2, rect.y2, false};
  ++generation_;
  left_ = kNone;
  for (const Watched& w : watched_) {
    if (w.x1 <= w.x2) left_ = std::min(left_, w.x1);
  }
}

bool WatchedAreas::Untouched(const Rect& rect) const {
  // Rectangles are asked for in the order they were watched, before every drawing: the search
  // starts after the one found last.
  for (int n = 1; n <= kWatched; ++n) {
    const int slot = (last_found_ + n) % kWatched;
    if (watched_[slot].Is(rect)) {
      last_found_ = slot;
      return !watched_[slot].touched;
    }
  }
  return false;
}

void WatchedAreas::TouchAll(int x1, int y1, int x2, int y2) {
  for (Watched& w : watched_) {
    if (w.Meets(x1, y1, x2, y2)) {
      w.touched = true;
      ++generation_;
    }
  }
}

void WatchedAreas::Forget() {
  ++generation_;
  for (Watched& w : watched_) w = Watched{};
  left_ = kNone;
}

}  // namespace qel::io
