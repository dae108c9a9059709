// The screen from the plugin's program thread to its UI: a frame the UI takes is always one whole
// frame the program published, never parts of two, and never an older one than it took before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "backends/plugin/plugin_bridge.h"

namespace qel::io {
namespace {

TEST(FrameExchange, TheUiTakesWholeFramesInOrderWhileTheProgramPublishes) {
  constexpr int kFrames = 3000;
  auto exchange = std::make_unique<FrameExchange>();
  EXPECT_FALSE(exchange->Take()) << "nothing published yet";
  std::thread program([&] {
    for (int n = 1; n <= kFrames; ++n) {
      FrameExchange::Frame& frame = exchange->back();
      frame.height = n;  // the frame's number
      std::fill(frame.pixels.begin(), frame.pixels.end(), uint8_t(n));
      exchange->Publish();
    }
  });
  int last = 0, taken = 0;
  while (last < kFrames) {
    if (!exchange->Take()) continue;
    const FrameExchange::Frame& frame = exchange->front();
    ASSERT_GT(frame.height, last) << "an older frame after frame " << last;
    last = frame.height;
    ++taken;
    const auto other = std::find_if(frame.pixels.begin(), frame.pixels.end(),
                                    [&](uint8_t p) { return p != uint8_t(last); });
    ASSERT_EQ(other, frame.pixels.end())
        << "frame " << last << " has a pixel of another at " << (other - frame.pixels.begin());
  }
  program.join();
  EXPECT_GT(taken, 0);
  EXPECT_FALSE(exchange->Take()) << "the last frame taken twice";
}

}  // namespace
}  // namespace qel::io
