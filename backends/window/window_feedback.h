// What goes on, said in the window's own pixels when its title cannot be seen (full screen):
// lines of text beside the picture, in the bars the screen's shape leaves, or for a while over
// the picture where there are none. Never in the emulated screen, so captures stay as they are.
// Pure arithmetic and the machine's 8x16 font; the painters put it into the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backends/window/window_geometry.h"

namespace qel::io {

// What is to be said, and whether it may cover a corner of the picture; empty text: nothing.
struct FeedbackText {
  std::string_view text;
  bool may_cover_picture = false;
};

struct FeedbackPlan {
  PixelRect box;  // in window pixels, the margin included; empty: nothing is shown
  int scale = 1;  // window pixels a side for each font pixel
  std::vector<std::string> lines;
  bool over_picture = false;  // no bar could hold it: it covers a corner of the picture
  bool operator==(const FeedbackPlan&) const = default;
};

// Where text goes in a window of this size with the picture at `picture`: the left bar, the
// bottom bar, or (may_cover_picture) the picture's lower left corner; words wrapped to the room
// there. An empty plan when there is no text or no room for it.
FeedbackPlan PlanFeedback(PixelSize window, PixelRect picture, std::string_view text,
                          bool may_cover_picture);

// The box's pixels row by row, one byte each: 1 where a letter's pixel is lit, 0 around it.
std::vector<uint8_t> FeedbackInk(const FeedbackPlan& plan);

// The colours: light grey letters on black.
inline constexpr uint8_t kFeedbackInk_rgb = 0xAA;
inline constexpr uint8_t kFeedbackPaper_rgb = 0x00;

}  // namespace qel::io
