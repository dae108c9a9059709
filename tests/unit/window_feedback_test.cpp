// Where full screen says what goes on: in a bar beside the picture when the screen's shape leaves
// one, over a corner of the picture only when allowed, and the letters drawn in the 8x16 font.
#include "backends/window/window_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "machine/fonts.h"

namespace qel::io {
namespace {

TEST(WindowFeedback, TextGoesIntoABarOrOverThePictureOnlyWhenAllowed) {
  struct Case {
    const char* what;
    PixelSize window;
    std::string text;
    bool may_cover;
    std::vector<std::string> lines;  // empty: nothing shown
    int scale;
    bool over_picture;
  };
  const std::vector<Case> cases = {
      // 1920x1080: bars of 240 columns either side; doubled letters unless a word would not fit.
      {"full HD",
       {1920, 1080},
       "saved qel-shot-000.png",
       false,
       {"saved qel-shot-000.png"},
       1,
       false},
      {"full HD, short words", {1920, 1080}, "Mira - paused", false, {"Mira - paused"}, 2, false},
      {"full HD, wrapped",
       {1920, 1080},
       "Mira - paused - recording - muted",
       false,
       {"Mira - paused", "- recording -", "muted"},
       2,
       false},
      // 1280x1024: 32 rows below the picture hold one line of plain letters.
      {"5:4", {1280, 1024}, "saved qel-shot-000.png", true, {"saved qel-shot-000.png"}, 1, false},
      // 4:3 leaves no bar: over the picture for a while, else nothing.
      {"4:3, covering", {1024, 768}, "muted", true, {"muted"}, 1, true},
      {"4:3, not covering", {1024, 768}, "muted", false, {}, 1, false},
      {"nothing to say", {1920, 1080}, " ", true, {}, 1, false},
      // A bar of 130 columns: 14 letters a line, a longer word cut.
      {"a narrow bar",
       {900, 480},
       "capturing sound to qel-sound-000.wav",
       false,
       {"capturing", "sound to", "qel-sound-000.", "wav"},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelRect picture = PlanScaling({640, 480}, c.window).target;
    const FeedbackPlan plan = PlanFeedback(c.window, picture, c.text, c.may_cover);
    EXPECT_EQ(plan.lines, c.lines);
    if (c.lines.empty()) continue;
    EXPECT_EQ(plan.scale, c.scale);
    EXPECT_EQ(plan.over_picture, c.over_picture);
    const PixelRect& box = plan.box;
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.w, c.window.w);
    EXPECT_LE(box.y + box.h, c.window.h);
    // Beside the picture, or wholly inside it in its lower left corner.
    const bool apart = box.x + box.w <= picture.x || box.y >= picture.y + picture.h;
    const bool inside = box.x >= picture.x && box.y >= picture.y &&
                        box.x + box.w <= picture.x + picture.w &&
                        box.y + box.h == picture.y + picture.h;
    EXPECT_TRUE(c.over_picture ? inside : apart)
        << box.x << "," << box.y << " " << box.w << "x" << box.h;
  }
}

TEST(WindowFeedback, LettersAreTheFontsPixelsAtTheirScale) {
  for (int scale : {1, 2}) {
    const FeedbackPlan plan = PlanFeedback({1920, 1080}, {240, 0, 1440, 1080}, "AB", false);
    ASSERT_EQ(plan.lines, std::vector<std::string>{"AB"});
    FeedbackPlan scaled = plan;
    scaled.scale = scale;
    const std::vector<uint8_t> ink = FeedbackInk(scaled);
    ASSERT_EQ(ink.size(), size_t(plan.box.w) * plan.box.h);
    int lit = 0;
    for (unsigned char c : {'A', 'B'})
      for (uint8_t row : kFont8x16[c]) lit += std::popcount(row);
    EXPECT_EQ(std::count(ink.begin(), ink.end(), 1), lit * scale * scale);
    // Nothing lit on the box's edge: the margin keeps the letters off it.
    for (int x = 0; x < plan.box.w; ++x) EXPECT_EQ(ink[size_t(x)], 0);
  }
}

}  // namespace
}  // namespace qel::io
