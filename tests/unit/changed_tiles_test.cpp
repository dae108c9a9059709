// The page redraws only the tiles of the screen that changed: each case changes a few pixels of a
// small screen and names the runs of tiles that must be redrawn.
#include "backends/web/changed_tiles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qel::io {
namespace {

TEST(ChangedTiles, NameTheRunsOfChangedTiles) {
  constexpr int kWidth = 30, kHeight = 20;  // tiles of 8: the last column and band are cut
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // x, y
    std::vector<ChangedRect> rects;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one pixel", {{9, 3}}, {{8, 0, 8, 8}}},
      {"two neighbours join", {{7, 0}, {8, 7}}, {{0, 0, 16, 8}}},
      {"a gap keeps two runs", {{0, 0}, {17, 1}}, {{0, 0, 8, 8}, {16, 0, 8, 8}}},
      {"cut at the edges", {{29, 19}}, {{24, 16, 6, 4}}},
      {"bands from the top", {{1, 17}, {1, 9}}, {{0, 8, 8, 8}, {0, 16, 8, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> shown(kWidth * kHeight, 0);
    std::vector<uint8_t> now = shown;
    for (auto [x, y] : c.changed) now[y * kWidth + x] = 9;
    EXPECT_EQ(ChangedTiles(shown.data(), now.data(), kWidth, kHeight), c.rects);
  }
}

}  // namespace
}  // namespace qel::io
