#include "backends/window/sharp_taps.h"

#include <algorithm>

namespace qel::io {

std::vector<SharpTap> SharpTaps(int picture, int zoom, int target) {
  std::vector<SharpTap> taps;
  if (picture <= 0 || zoom <= 0 || target <= 0) return taps;
  taps.resize(size_t(target));
  const int64_t zoomed = int64_t(picture) * zoom;
  for (int d = 0; d < target; ++d) {
    // The centre of output pixel d in zoomed pixels, less half a pixel: (2d + 1) * zoomed / 2T
    // - 1/2, as a whole part and a remainder over 2T, in exact integers.
    const int64_t twice_target = 2 * int64_t(target);
    const int64_t at = std::max<int64_t>(0, (2 * int64_t(d) + 1) * zoomed - target);
    int64_t whole = at / twice_target;
    int64_t share = ((at % twice_target) * 256 + target) / twice_target;  // rounded
    if (share == 256) ++whole, share = 0;
    if (whole >= zoomed - 1) whole = zoomed - 1, share = 0;
    const int from = int(whole / zoom);
    // Inside a block both neighbours are the same picture pixel: nothing to blend.
    const bool edge = (whole + 1) / zoom != whole / zoom;
    taps[size_t(d)] = {from, edge ? int(share) : 0};
  }
  return taps;
}

TapReach ReachOf(const std::vector<SharpTap>& taps, int picture) {
  TapReach reach;
  reach.first.assign(size_t(std::max(picture, 0)), int(taps.size()));
  reach.last.assign(size_t(std::max(picture, 0)), -1);
  auto touch = [&](int p, int d) {
    if (p < 0 || p >= picture) return;
    reach.first[size_t(p)] = std::min(reach.first[size_t(p)], d);
    reach.last[size_t(p)] = std::max(reach.last[size_t(p)], d);
  };
  for (int d = 0; d < int(taps.size()); ++d) {
    touch(taps[size_t(d)].from, d);
    if (taps[size_t(d)].next_256 > 0) touch(taps[size_t(d)].from + 1, d);
  }
  return reach;
}

}  // namespace qel::io
