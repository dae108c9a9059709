// The icon the build draws: a whole attractor on a transparent ground, not an empty square.
#include "backends/window/window_icon.h"

#include <gtest/gtest.h>

#include <set>

namespace qel::io {
namespace {

TEST(WindowIcon, IsAnAttractorInSeveralColoursOnATransparentGround) {
  constexpr int kSize = kWindowIconSize_px;
  std::set<int> colours;
  int drawn = 0, edge = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int colour = kWindowIcon[y * kSize + x];
      ASSERT_LT(colour, 16);
      if (colour == 0) continue;
      colours.insert(colour);
      ++drawn;
      if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1) ++edge;
    }
  }
  EXPECT_GE(colours.size(), 3u);
  EXPECT_GT(drawn, kSize * kSize / 5) << "too little drawn";
  EXPECT_LT(drawn, kSize * kSize * 9 / 10) << "no ground left";
  EXPECT_GT(edge, 0) << "the attractor is fitted to the icon";
}

}  // namespace
}  // namespace qel::io
