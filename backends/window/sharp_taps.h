// The scale plan's two steps (nearest neighbour by a whole zoom, then linear to the target) worked
// out once per axis, so that a program can make any output pixel from the picture on its own:
// only the pixels around what changed are made again. Pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace qel::io {

// One output pixel along an axis: the picture pixel it starts at, and the share of the next one
// it takes, in 256ths (0 almost everywhere: only the blocks' edges are blended).
struct SharpTap {
  int from = 0;
  int next_256 = 0;
  bool operator==(const SharpTap&) const = default;
};

// The taps of `target` output pixels for `picture` pixels zoomed by `zoom` first. Output pixel
// centres map to the zoomed picture as a linear scaler maps them, clamped at both ends.
std::vector<SharpTap> SharpTaps(int picture, int zoom, int target);

// The output pixels that take something of picture pixel p: first[p] to last[p], both included.
struct TapReach {
  std::vector<int> first, last;
};
TapReach ReachOf(const std::vector<SharpTap>& taps, int picture);

}  // namespace qel::io
