/*
 * Checks what DrawPoint leaves in the pixels of the drawing page: one pixel whose colour cycles,
 * or, with TextureOn set, a 3 by 3 symbol prepared by MakeSymbols. Each test gets a fresh program
 * from the fixture, draws through it and reads the result back with Pixel. Since y runs upwards, a
 * point at y = 279 is looked for in row 479 - 279 = 200.
 */
#include "pipeline/plotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/test_program.h"

namespace qel {
namespace {

// The drawing area with plain pixel columns for x and pixel row 479 - y for y, y upwards.
struct PlotterTest : ::testing::Test {
  PlotterTest() {
    t->screen().SetMode(io::ScreenMode::Vga640x480);
    t->screen().SetViewport(0, 0, 500, 479);
    t->screen().SetWindow(0, 0, 500, 479, true);
    MakeSymbols(*t);
    t->screen().SetPages(0, 0);
    // Mode, viewport and window are set again after MakeSymbols because the tests need an empty
    // area: they expect 0 wherever DrawPoint has drawn nothing.
    t->screen().SetMode(io::ScreenMode::Vga640x480);
    t->screen().SetViewport(0, 0, 500, 479);
    t->screen().SetWindow(0, 0, 500, 479, true);
  }
  int Pixel(int column, int row) { return t->screen().drawing_pixels()[row * 640 + column]; }
  test::TestProgram t;
};

TEST_F(PlotterTest, SymbolImagesAreTheColourTable) {
  for (int k = 0; k < 16; ++k) {
    const io::Image& image = t->symbols[k];
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(image.pixels[i], kSymbolColours[k * 9 + i]) << k;
  }
  const std::array<uint8_t, 9> first = {8, 8, 7, 8, 0, 8, 15, 8, 0};
  const std::array<uint8_t, 9> last = {8, 7, 7, 7, 15, 7, 15, 7, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(kSymbolColours[i], first[i]);
    EXPECT_EQ(kSymbolColours[135 + i], last[i]);
  }
}

TEST_F(PlotterTest, ColourCycleRunsThroughAllSixteenColours) {
  // Each hit adds 9 modulo 16 to the colour already there: 0 gives 9, then 18 - 16 = 2. As 9 is
  // odd, sixteen hits pass through every colour and end at 0.
  const int expected[16] = {9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, 5, 14, 7, 0};
  for (int hit = 0; hit < 16; ++hit) {
    DrawPoint(*t, 100, 279, 0);
    EXPECT_EQ(Pixel(100, 200), expected[hit]) << "hit " << hit + 1;
  }
  t->screen().SetPixel(10, 10, 7);
  DrawPoint(*t, 10, 10, 0);
  EXPECT_EQ(Pixel(10, 469), 0);
}

TEST_F(PlotterTest, HiddenPanelPlotsBlack) {
  t->screen().SetPixel(50, 50, 3);  // cycled, it would turn 12
  t->state.PanelHidden = 1;
  DrawPoint(*t, 50, 50, 0);
  EXPECT_EQ(Pixel(50, 429), 0);
}

TEST_F(PlotterTest, TextureSymbolStandsOnItsPoint) {
  t->state.TextureOn = 1;
  DrawPoint(*t, 100, 279, 3);
  const int rows[3][3] = {{8, 11, 7}, {11, 3, 11}, {15, 11, 0}};  // rows 200, 199, 198
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Pixel(100 + c, 200 - r), rows[r][c]) << r << "," << c;
  }
}

TEST_F(PlotterTest, SymbolsThatDoNotFitAreNotDrawn) {
  t->state.TextureOn = 1;
  // A symbol reaches two pixels right of and above its point, so x = 499 would need column 501,
  // past the viewport's 500.
  DrawPoint(*t, 499, 100, 5);  // two rightmost columns
  DrawPoint(*t, 200, 478, 5);  // two top rows
  for (int row = 0; row < 480; ++row) {
    for (int column = 0; column <= 500; ++column) ASSERT_EQ(Pixel(column, row), 0);
  }
}

TEST_F(PlotterTest, PointsOutsideOrNotANumberChangeNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int texture : {0, 1}) {
    t->state.TextureOn = texture;
    // Converting 1e30, an infinity or NaN to int is undefined in C++, so range checks must come
    // first.
    for (float u : {-1.0f, 501.0f, 1e30f, -1e30f, inf, -inf, nan}) {
      DrawPoint(*t, u, 100, 0);
      DrawPoint(*t, 100, u, 0);
    }
  }
  for (int row = 0; row < 480; ++row) {
    for (int column = 0; column < 640; ++column) ASSERT_EQ(Pixel(column, row), 0);
  }
}

}  // namespace
}  // namespace qel
