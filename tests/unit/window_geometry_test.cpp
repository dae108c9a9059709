// The window's first size on a display, and how the screen is scaled into a window of any size.
#include "backends/window/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel::io {
namespace {

constexpr PixelSize kVga{640, 480};

TEST(WindowGeometry, FirstWindowIsTheLargestOfTheScreensShapeThatFits) {
  struct Case {
    PixelSize usable;
    PixelSize window;
  };
  const std::vector<Case> cases = {
      {{1366, 768}, {936, 702}},     // a laptop: 1.46 times, no longer cramped at 640x480
      {{3840, 2160}, {2792, 2094}},  // 4K
      {{1280, 1024}, {1280, 960}},   // exactly twice
      {{1920, 1080}, {1352, 1014}},
      {{1920, 1200}, {1512, 1134}},
      {{2560, 1440}, {1832, 1374}},
      {{1024, 768}, {936, 702}},
      {{800, 600}, {712, 534}},
      {{640, 480}, {552, 414}},      // below the picture's size: smaller still
      {{300, 200}, {320, 240}},      // never below half the picture
      {{4000, 640}, {768, 576}},     // a wide strip: the height limits
      {{700, 3000}, {700, 525}},     // a tall one: the width limits
  };
  for (const Case& c : cases) {
    const PixelSize window = FirstWindowSize(kVga, c.usable);
    EXPECT_EQ(window, c.window) << "usable " << c.usable.w << "x" << c.usable.h << " gives "
                                << window.w << "x" << window.h;
  }
}

TEST(WindowGeometry, WholeMultiplesAreNearestOthersNearestUpThenLinear) {
  struct Case {
    PixelSize picture, output;
    ScalePlan plan;
  };
  const std::vector<Case> cases = {
      {kVga, {640, 480}, {{0, 0, 640, 480}, 1, false}},
      {kVga, {1280, 960}, {{0, 0, 1280, 960}, 2, false}},
      {kVga, {2560, 1920}, {{0, 0, 2560, 1920}, 4, false}},
      {kVga, {936, 702}, {{0, 0, 936, 702}, 2, true}},
      {kVga, {2792, 2094}, {{0, 0, 2792, 2094}, 5, true}},
      {kVga, {1366, 768}, {{171, 0, 1024, 768}, 2, true}},     // full screen on a laptop
      {kVga, {3840, 2160}, {{480, 0, 2880, 2160}, 5, true}},   // full screen on 4K
      {kVga, {1920, 1080}, {{240, 0, 1440, 1080}, 3, true}},
      {kVga, {1300, 960}, {{10, 0, 1280, 960}, 2, false}},     // wider: bars left and right
      {kVga, {1280, 1000}, {{0, 20, 1280, 960}, 2, false}},    // taller: bars above and below
      {kVga, {1281, 961}, {{0, 0, 1281, 960}, 3, true}},       // one pixel over two: not whole
      {kVga, {320, 240}, {{0, 0, 320, 240}, 1, true}},         // below one: linear down
      {kVga, {1, 1}, {{0, 0, 1, 1}, 1, true}},
      {kVga, {0, 480}, {}},                                    // nothing to draw into
      {{640, 400}, {936, 702}, {{0, 58, 936, 585}, 2, true}},  // the 25-row text screen
      {{640, 400}, {1280, 800}, {{0, 0, 1280, 800}, 2, false}},
  };
  for (const Case& c : cases) {
    const ScalePlan plan = PlanScaling(c.picture, c.output);
    EXPECT_EQ(plan, c.plan) << c.picture.w << "x" << c.picture.h << " into " << c.output.w << "x"
                            << c.output.h << ": target " << plan.target.x << "," << plan.target.y
                            << " " << plan.target.w << "x" << plan.target.h << ", zoom "
                            << plan.whole_zoom << (plan.linear ? ", linear" : "");
  }
}

}  // namespace
}  // namespace qel::io
