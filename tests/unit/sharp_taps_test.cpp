// The per-axis taps of the sharp scaling: whole multiples are plain blocks, other sizes blend
// only the blocks' edges, and every output pixel is accounted for by the reach.
#include "backends/window/sharp_taps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qel::io {
namespace {

TEST(SharpTaps, WholeMultiplesArePlainBlocksAndOtherSizesBlendOnlyEdges) {
  struct Spot {
    int d;
    SharpTap tap;
  };
  struct Case {
    int picture, zoom, target;
    int blended;  // output pixels that mix two picture pixels: those whose sample falls on the
                  // last zoomed pixel of a block, about one in `zoom`
    std::vector<Spot> spots;
  };
  const std::vector<Case> cases = {
      {640, 1, 640, 0, {{0, {0, 0}}, {639, {639, 0}}}},
      {640, 2, 1280, 0, {{0, {0, 0}}, {1, {0, 0}}, {2, {1, 0}}, {1279, {639, 0}}}},
      {480, 4, 1920, 0, {{7, {1, 0}}, {1919, {479, 0}}}},
      // 1.4625 times: output 1 takes 55 % of picture pixel 1 (centre 1.5 * 1280/936 - 0.5).
      {640, 2, 936, 472, {{0, {0, 0}}, {1, {0, 141}}, {2, {1, 0}}, {935, {639, 0}}}},
      {480, 2, 702, 354, {{701, {479, 0}}}},
      {640, 1, 320, 320, {{0, {0, 128}}, {319, {638, 128}}}},  // half size: every pixel a mix
      {640, 3, 1281, 425, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture) + " x" + std::to_string(c.zoom) + " into " +
                 std::to_string(c.target));
    const std::vector<SharpTap> taps = SharpTaps(c.picture, c.zoom, c.target);
    ASSERT_EQ(int(taps.size()), c.target);
    for (const Spot& spot : c.spots) {
      EXPECT_EQ(taps[size_t(spot.d)], spot.tap) << "output " << spot.d;
    }
    int blended = 0;
    for (int d = 0; d < c.target; ++d) {
      const SharpTap& t = taps[size_t(d)];
      ASSERT_GE(t.from, 0);
      ASSERT_LT(t.from + (t.next_256 > 0 ? 1 : 0), c.picture) << "output " << d;
      ASSERT_LT(t.next_256, 256);
      if (d > 0) {
        ASSERT_GE(t.from, taps[size_t(d) - 1].from) << "in order, output " << d;
      }
      blended += t.next_256 > 0;
    }
    EXPECT_EQ(blended, c.blended);

    // Each picture pixel reaches a run of outputs, the runs in order and covering every output.
    const TapReach reach = ReachOf(taps, c.picture);
    int covered_to = -1;
    for (int p = 0; p < c.picture; ++p) {
      ASSERT_LE(reach.first[size_t(p)], reach.last[size_t(p)]) << "picture pixel " << p;
      ASSERT_LE(reach.first[size_t(p)], covered_to + 1) << "a gap before picture pixel " << p;
      covered_to = std::max(covered_to, reach.last[size_t(p)]);
    }
    EXPECT_EQ(covered_to, c.target - 1);
  }
}

TEST(SharpTaps, NothingToScaleGivesNoTaps) {
  EXPECT_TRUE(SharpTaps(0, 1, 10).empty());
  EXPECT_TRUE(SharpTaps(640, 1, 0).empty());
  EXPECT_TRUE(SharpTaps(640, 0, 100).empty());
}

}  // namespace
}  // namespace qel::io
