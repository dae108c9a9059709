// What changed on the screen since the page last showed it, in square tiles: the page redraws
// only those, each scaled up on its canvas, so a drawing's few new points a frame cost a few small
// draws instead of the whole canvas (at 4K that is over 20 million pixels a frame).
#pragma once

#include <cstdint>
#include <vector>

namespace qel::io {

// A run of changed tiles in one band of tiles, in screen pixels (cut at the screen's edges).
struct ChangedRect {
  int32_t x, y, width, height;
  bool operator==(const ChangedRect&) const = default;
};

inline constexpr int kChangedTile_px = 8;

// The changed tiles of `now` against `shown` (both width x height colour indexes), band by band
// from the top, neighbours in a band joined into one run.
std::vector<ChangedRect> ChangedTiles(const uint8_t* shown, const uint8_t* now, int width,
                                      int height);

}  // namespace qel::io
