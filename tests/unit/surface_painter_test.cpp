// The window's painter on SDL's dummy video driver, whose windows have pixels of their own:
// whole multiples are plain blocks, bars stay black, and painting only what changed leaves the
// same window as painting everything again.
#include "backends/window/surface_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/vga_palette.h"

namespace qel::io {
namespace {

// Holds SDL's video subsystem for one test. Tests declare it before their windows, so the windows
// are destroyed first.
struct DummyVideo {
  DummyVideo() {
    // SDL picks the driver during initialisation, so the hint has to be set before.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~DummyVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;
  bool ok;
};

// Owns one hidden SDL window; copying is ruled out because both copies would destroy it.
struct Window {
  explicit Window(PixelSize size)
      : window(SDL_CreateWindow("painter", 0, 0, size.w, size.h, SDL_WINDOW_HIDDEN)) {}
  ~Window() { SDL_DestroyWindow(window); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // The window's pixels as 0xRRGGBB.
  std::vector<uint32_t> Pixels() const {
    // The surface belongs to the window and must not be freed here.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        uint32_t value = 0;
        // Rows are pitch bytes apart, which can be more than w * 4. The read assumes four bytes
        // per pixel.
        std::memcpy(&value, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        uint8_t r, g, b;
        // Goes through the surface's format, so the order of its channels does not matter to the
        // tests.
        SDL_GetRGB(value, s->format, &r, &g, &b);
        out.push_back(uint32_t(r) << 16 | g << 8 | b);
      }
    }
    return out;
  }
  SDL_Window* window;
};

constexpr PixelSize kPicture{64, 48};

// A picture with every colour next to every other, in blocks and single pixels.
std::vector<uint8_t> Picture() {
  // One byte per pixel, a colour index from 0 to 15, row after row.
  std::vector<uint8_t> p(size_t(kPicture.w) * kPicture.h);
  for (int y = 0; y < kPicture.h; ++y) {
    // Row 0 is made of blocks three wide (0, 0, 0, 1, 1, 1), while the x * y term makes row 1
    // change at every pixel: 5, 6, 7, 9.
    for (int x = 0; x < kPicture.w; ++x)
      p[size_t(y) * kPicture.w + x] = uint8_t((x / 3 + y * 5 + x * y) % 16);
  }
  return p;
}

// Gives the same 0xRRGGBB form as Window::Pixels, so the two compare directly.
uint32_t Colour(uint8_t index) {
  const Rgb& c = kVgaPalette[index & 15];
  return uint32_t(c.r) << 16 | c.g << 8 | c.b;
}

TEST(SurfacePainter, WholeMultiplesShowThePicturesBlocksAndBarsStayBlack) {
  DummyVideo video;
  if (!video.ok) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
  const std::vector<uint8_t> picture = Picture();
  struct Case {
    PixelSize window;
    int zoom, left, top;
  };
  // At 200x96 the height allows a zoom of 2, so the picture is 128 wide and 72 / 2 = 36 columns
  // stay on the left. At 192x160 a zoom of 3 makes it 144 high, with 16 / 2 = 8 rows above.
  for (const Case c : {Case{{128, 96}, 2, 0, 0}, Case{{200, 96}, 2, 36, 0},
                       Case{{192, 160}, 3, 0, 8}}) {
    SCOPED_TRACE(std::to_string(c.window.w) + "x" + std::to_string(c.window.h));
    Window window(c.window);
    SurfacePainter painter;
    ASSERT_TRUE(painter.Paint(window.window, picture.data(), kPicture, {}, true));
    const std::vector<uint32_t> pixels = window.Pixels();
    for (int y = 0; y < c.window.h; ++y) {
      for (int x = 0; x < c.window.w; ++x) {
        const int px = (x - c.left) / c.zoom, py = (y - c.top) / c.zoom;
        // Division rounds towards zero, so column 35 with left 36 still gives px 0; the tests on x
        // and y are what keep the bars out.
        const bool inside = x >= c.left && y >= c.top && px < kPicture.w && py < kPicture.h;
        const uint32_t expected = inside ? Colour(picture[size_t(py) * kPicture.w + px]) : 0;
        ASSERT_EQ(pixels[size_t(y) * c.window.w + x], expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST(SurfacePainter, PaintingWhatChangedLeavesTheWindowAPaintingOfEverythingWould) {
  DummyVideo video;
  if (!video.ok) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
  // A scale of about 1.45, an exact doubling, and a window smaller than the picture.
  for (const PixelSize size : {PixelSize{93, 70}, PixelSize{128, 96}, PixelSize{40, 30}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    std::vector<uint8_t> picture = Picture();
    Window step_by_step(size), at_once(size);
    // fresh has painted nothing before, so its result cannot depend on earlier state.
    SurfacePainter painter, fresh;
    ASSERT_TRUE(painter.Paint(step_by_step.window, picture.data(), kPicture, {}, true));
    // Single pixels, at the edges and corners too, and a run along a row.
    std::vector<SurfacePainter::RowChange> changes;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {63, 47}, {63, 0}, {0, 47}, {31, 20}, {32, 21}, {7, 9}}) {
      // A XOR with a nonzero value below 16 changes the pixel for certain and keeps its index
      // within 0 to 15.
      picture[size_t(y) * kPicture.w + x] ^= 9;
      changes.push_back({y, x, x});
    }
    for (int x = 10; x <= 30; ++x) picture[size_t(33) * kPicture.w + x] ^= 5;
    // Both columns are included: 10 to 30 matches the loop above.
    changes.push_back({33, 10, 30});
    // The pixels were listed out of order. Sorting hands them over by ascending row, and rows 0
    // and 47 occur twice.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.y < b.y; });
    ASSERT_TRUE(painter.Paint(step_by_step.window, picture.data(), kPicture, changes, false));
    ASSERT_TRUE(fresh.Paint(at_once.window, picture.data(), kPicture, {}, true));
    EXPECT_EQ(step_by_step.Pixels(), at_once.Pixels());
  }
}

// The window's words are painted beside the picture or over a corner of it, and nowhere else:
// every other pixel is what a painting without them shows, and painting what changed under them
// keeps them whole.
TEST(SurfacePainter, FeedbackCoversOnlyItsBoxAndStaysOverAChangingPicture) {
  DummyVideo video;
  if (!video.ok) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
  struct Case {
    PixelSize window;
    bool may_cover;
  };
  // Ten window pixels per picture pixel make the picture 640x480. The first window then has 260
  // columns to spare for the words, and the second has none, so they must cover the picture.
  for (const Case c : {Case{{900, 480}, false}, Case{{640, 480}, true}}) {
    SCOPED_TRACE(std::to_string(c.window.w) + "x" + std::to_string(c.window.h));
    const FeedbackText said{"saved qel-shot-000.png", c.may_cover};
    std::vector<uint8_t> picture = Picture();
    Window plain(c.window), step_by_step(c.window), at_once(c.window);
    SurfacePainter plain_painter, painter, fresh;
    ASSERT_TRUE(painter.Paint(step_by_step.window, picture.data(), kPicture, {}, true, said));
    // A change all across the picture's bottom row, under the words when they cover it.
    std::vector<SurfacePainter::RowChange> changes = {{kPicture.h - 1, 0, kPicture.w - 1}};
    // Done before at_once and plain are painted, so all three windows end up showing the same
    // changed picture.
    for (int x = 0; x < kPicture.w; ++x) picture[size_t(kPicture.h - 1) * kPicture.w + x] ^= 7;
    ASSERT_TRUE(painter.Paint(step_by_step.window, picture.data(), kPicture, changes, false, said));
    ASSERT_TRUE(fresh.Paint(at_once.window, picture.data(), kPicture, {}, true, said));
    ASSERT_TRUE(plain_painter.Paint(plain.window, picture.data(), kPicture, {}, true));
    EXPECT_EQ(step_by_step.Pixels(), at_once.Pixels());

    const FeedbackPlan plan =
        PlanFeedback(c.window, PlanScaling(kPicture, c.window).target, said.text, c.may_cover);
    // With no lines to show, the comparison below would say nothing about the words.
    ASSERT_FALSE(plan.lines.empty());
    EXPECT_EQ(plan.over_picture, c.may_cover);
    const std::vector<uint32_t> with = at_once.Pixels(), without = plain.Pixels();
    const std::vector<uint8_t> ink = FeedbackInk(plan);
    // The multiplication copies one grey level into all three channels, as 0xAA would become
    // 0xAAAAAA.
    constexpr uint32_t kInk = uint32_t(kFeedbackInk_rgb) * 0x010101;
    for (int y = 0; y < c.window.h; ++y) {
      for (int x = 0; x < c.window.w; ++x) {
        const size_t at = size_t(y) * c.window.w + x;
        // Position relative to the box, which is how the ink is indexed.
        const int bx = x - plan.box.x, by = y - plan.box.y;
        const bool in_box = bx >= 0 && by >= 0 && bx < plan.box.w && by < plan.box.h;
        // Inside the box a pixel is ink or black, so the picture does not show through between the
        // letters.
        const uint32_t expected =
            !in_box ? without[at] : ink[size_t(by) * plan.box.w + bx] ? kInk : 0;
        ASSERT_EQ(with[at], expected) << "at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace qel::io
