// Rectangles of the drawing page that the panel draws once and leaves alone, watched for whether
// anything has been drawn in them since: a part found untouched need not be drawn again. The
// screen tells it of every write to the drawing page and forgets it all when the page's content
// is lost or changes page.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qel::io {

class WatchedAreas {
 public:
  // In absolute pixels, inclusive.
  struct Rect {
    int x1, y1, x2, y2;
  };

  // Starts watching a rectangle: eight at a time, the oldest given up for a ninth.
  void Watch(const Rect& rect);
  // Whether this rectangle is watched and nothing has been drawn in it since.
  bool Untouched(const Rect& rect) const;
  // Untouched for every one of these rectangles. `untouched_at` is the caller's own, kNever at
  // first: it remembers when they were last all found untouched, and while nothing watched has
  // changed since, the answer stands without a search (asked before every drawing).
  static constexpr uint64_t kNever = ~uint64_t{0};
  bool AllUntouched(std::span<const Rect> rects, uint64_t& untouched_at) const {
    if (untouched_at == generation_) return true;
    for (const Rect& r : rects) {
      if (!Untouched(r)) return false;
    }
    untouched_at = generation_;
    return true;
  }

  // From the screen's write paths. A point is inline and most often left of every rectangle.
  void Touch(int px, int py) {
    if (px >= left_) TouchAll(px, py, px, py);
  }
  void TouchIn(int x1, int y1, int x2, int y2) {  // inclusive
    if (x2 >= left_) TouchAll(x1, y1, x2, y2);
  }
  void Forget();  // nothing watched any more

 private:
  // A watched rectangle; an empty one (x1 > x2) is none.
  struct Watched {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool touched = false;  // something was drawn in it since it was watched
    bool Is(const Rect& r) const {
      return x1 <= x2 && x1 == r.x1 && y1 == r.y1 && x2 == r.x2 && y2 == r.y2;
    }
    bool Meets(int left, int top, int right, int bottom) const {
      return top <= y2 && bottom >= y1 && left <= x2 && right >= x1;
    }
  };
  void TouchAll(int x1, int y1, int x2, int y2);

  static constexpr int kWatched = 8;
  static constexpr int kNone = 1 << 30;  // left of nothing
  std::array<Watched, kWatched> watched_;
  int next_ = 0;                           // the slot a new rectangle goes in
  mutable int last_found_ = kWatched - 1;  // where Untouched starts looking
  int left_ = kNone;                       // the leftmost column of any watched rectangle
  uint64_t generation_ = 0;  // moves on with every change to watched_ (AllUntouched)
};

}  // namespace qel::io
