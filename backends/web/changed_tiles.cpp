/*
 * Compares two screens band by band, each band one tile high, and reports the differences as
 * rectangles. Each band first marks the tile columns holding a differing pixel, then joins
 * neighbouring marks into runs. Identical screens give an empty list.
 */
#include "backends/web/changed_tiles.h"

#include <algorithm>
#include <cstring>

namespace qel::io {

std::vector<ChangedRect> ChangedTiles(const uint8_t* shown, const uint8_t* now, int width,
                                      int height) {
  std::vector<ChangedRect> rects;
  // Rounds up so a partial tile at the right edge counts: width 20 gives 3 columns. If only the
  // last changed, its run starts at 16 and is cut to 20 - 16 = 4 pixels.
  const int columns = (width + kChangedTile_px - 1) / kChangedTile_px;
  std::vector<bool> changed(static_cast<size_t>(columns));
  for (int top = 0; top < height; top += kChangedTile_px) {
    const int bottom = std::min(height, top + kChangedTile_px);
    std::fill(changed.begin(), changed.end(), false);
    bool any = false;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = now + size_t(y) * size_t(width);
      const uint8_t* old = shown + size_t(y) * size_t(width);
      if (std::memcmp(row, old, size_t(width)) == 0) continue;  // the common case
      for (int x = 0; x < width; ++x)
        if (row[x] != old[x]) changed[size_t(x / kChangedTile_px)] = any = true;
    }
    if (!any) continue;
    for (int column = 0; column < columns;) {
      if (!changed[size_t(column)]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns && changed[size_t(column)]) ++column;
      const int x = first * kChangedTile_px;
      rects.push_back({x, top, std::min(width, column * kChangedTile_px) - x, bottom - top});
    }
  }
  return rects;
}

}  // namespace qel::io
