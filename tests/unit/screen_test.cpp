/*
 * Checks the screen by drawing through its public calls and reading single pixels, text cells or
 * whole pages back. A drawing coordinate goes through the window, if one is set, to a pixel of the
 * viewport and from there to the page drawn on; the expected positions are worked out from these
 * steps. Text takes another way: it is placed by rows and columns of cells counted from 1, and the
 * viewport does not clip it, though clearing a viewport blanks the cells wholly inside. Setting a
 * mode resets viewport, window and text colour, so it has to come before them. At and Put skip the
 * mapping and use absolute pixels, which keeps the checks independent of it.
 */
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "machine/fonts.h"
#include "tests/support/page_faults.h"
#include "tests/support/screen_pixels.h"

namespace qel::io {
namespace {

// Neither value can be turned into a pixel number: converting NaN or an infinity to int is
// undefined in C++, so the screen has to reject them before it converts.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Absolute pixel of the page that drawing goes to.
int At(Screen& s, int x, int y) { return s.drawing_pixels()[y * Screen::kWidth + x]; }
// Writes without mapping, clipping or a range check, so x must stay below Screen::kWidth and y
// within the page.
void Put(Screen& s, int x, int y, int c) {
  s.WritablePixels()[y * Screen::kWidth + x] = uint8_t(c);
}
using test::Page;

// The drawing area of the program's layout: viewport columns 0..500, rows 0..479.
struct DrawingArea : ::testing::Test {
  Screen s;
  // Runs before each test on a new fixture object, so no test sees another's drawing. The mode
  // comes first because setting it would reset the viewport.
  void SetUp() override {
    s.SetMode(ScreenMode::Vga640x480);
    s.SetViewport(0, 0, 500, 479);
  }
};

TEST_F(DrawingArea, PlotWindowCornersAndCentre) {
  const double R = 22;
  s.SetWindow(-R, -R, R, R, true);
  // A column is (x + 22) / 44 * 500, rounded to the nearest. The last two cases lie 0.49 and 0.51
  // of a pixel from the left edge and so fall on columns 0 and 1.
  struct Case { double x, y; int px, py; } cases[] = {
      {-R, R, 0, 0}, {R, R, 500, 0}, {-R, -R, 0, 479}, {R, -R, 500, 479},
      {0, 0, 250, 240},  // 239.5 rounds up
      {-R + 2 * R / 500 * 0.49, R, 0, 0}, {-R + 2 * R / 500 * 0.51, R, 1, 0},
  };
  for (const Case& c : cases) {
    int px = -1, py = -1;
    ASSERT_TRUE(s.MapToPixel(c.x, c.y, px, py)) << c.x << "," << c.y;
    EXPECT_EQ(px, c.px) << c.x << "," << c.y;
    EXPECT_EQ(py, c.py) << c.x << "," << c.y;
  }
  int px, py;
  // 22.22 would map to column 502.5, past the last one, 500. A point outside is reported, not
  // moved to the edge.
  EXPECT_FALSE(s.MapToPixel(R * 1.01, 0, px, py));
  EXPECT_FALSE(s.MapToPixel(0, -R * 1.01, px, py));
}

TEST_F(DrawingArea, TheMappingFollowsEveryViewportAndWindowTheSameOnesSetAgainToo) {
  struct Step {
    const char* what;
    void (*set)(Screen& s);
    int px, py;  // where the logical corner (22, 22) lands
  };
  // The steps build on each other, each starting from the viewport and window the one before left.
  // This would show a mapping that was computed once and not renewed.
  const Step steps[] = {
      {"the plot window", [](Screen& s) { s.SetWindow(-22, -22, 22, 22, true); }, 500, 0},
      {"the same again", [](Screen& s) { s.SetWindow(-22, -22, 22, 22, true); }, 500, 0},
      {"the same viewport again", [](Screen& s) { s.SetViewport(0, 0, 500, 479); }, 500, 0},
      {"off, then the same again", [](Screen& s) {
         s.ResetWindow();
         s.SetWindow(-22, -22, 22, 22, true);
       }, 500, 0},
      {"the same corners in screen form", [](Screen& s) { s.SetWindow(-22, -22, 22, 22, false); },
       500, 479},
      {"the corners the other way round", [](Screen& s) { s.SetWindow(22, 22, -22, -22, false); },
       500, 479},
      {"another viewport, then this one", [](Screen& s) {
         s.SetViewport(100, 100, 200, 200);
         s.SetViewport(0, 0, 500, 479);
       }, 500, 479},
      {"the whole screen", [](Screen& s) { s.ResetViewport(); }, 639, 479},
  };
  for (const Step& step : steps) {
    step.set(s);
    // Reset for each step, so that a position left from the step before cannot pass for a new
    // result.
    int px = -1, py = -1;
    ASSERT_TRUE(s.MapToPixel(22, 22, px, py)) << step.what;
    EXPECT_EQ(px, step.px) << step.what;
    EXPECT_EQ(py, step.py) << step.what;
  }
}

TEST_F(DrawingArea, ScreenFormWindowFramesTheArea) {
  // Column 501 is filled with a colour the boxes do not use, so a box edge drawn one column too
  // far would show.
  for (int y = 0; y < 480; ++y) Put(s, 501, y, 5);  // just outside the viewport
  s.SetWindow(0, 0, 639, 479, false);
  s.Box(0, 0, 639, 479, 9);
  // Logical 1 maps to 1 / 639 * 500 = 0.78, column 1, and 638 to 499.2, column 499. The second box
  // therefore lies directly inside the first, with no gap and no overlap.
  s.Box(1, 1, 638, 478, 8);
  struct Case { int x, y, colour; } cases[] = {
      {0, 0, 9},   {500, 0, 9},   {0, 479, 9},   {500, 479, 9}, {250, 0, 9},  {500, 240, 9},
      {1, 1, 8},   {499, 1, 8},   {1, 478, 8},   {499, 478, 8}, {250, 478, 8}, {1, 240, 8},
      {2, 2, 0},   {498, 477, 0}, {250, 240, 0}, {501, 0, 5},   {501, 479, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(At(s, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Screen, ClippingAndReadOutsideViewport) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetViewport(10, 20, 29, 39);
  s.SetPixel(0, 0, 4);
  EXPECT_EQ(At(s, 10, 20), 4);  // coordinates relative to the viewport
  s.SetPixel(19, 19, 6);
  EXPECT_EQ(At(s, 29, 39), 6);
  // Rounding comes before the clipping test: 19.4 and -0.4 round to 19 and 0 and are read, while
  // 19.6 and -0.6 round to 20 and -1 and give -1 for outside.
  struct Case { double x, y; int expected; } cases[] = {
      {0, 0, 4}, {19, 19, 6}, {19.4, 19.4, 6}, {-0.4, 0, 4},
      {-1, 0, -1}, {0, -1, -1}, {20, 0, -1}, {0, 20, -1}, {19.6, 19, -1}, {-0.6, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(s.ReadPixel(c.x, c.y), c.expected) << c.x << "," << c.y;

  const std::vector<uint8_t> before = Page(s);
  for (auto [x, y] : {std::pair{-1.0, 5.0}, {20.0, 5.0}, {5.0, -1.0}, {5.0, 20.0}})
    s.SetPixel(x, y, 15);
  EXPECT_EQ(Page(s), before);

  // In absolute pixels the box runs from (5, 15) to (15, 25). Only its right edge, column 15, and
  // its bottom edge, row 25, reach into the viewport, which starts at (10, 20).
  s.Box(-5, -5, 5, 5, 2);  // only the parts inside are drawn
  EXPECT_EQ(At(s, 15, 20), 2);
  EXPECT_EQ(At(s, 15, 25), 2);
  EXPECT_EQ(At(s, 10, 25), 2);
  EXPECT_EQ(At(s, 11, 21), 0);  // the left and top edges lie outside
  EXPECT_EQ(At(s, 9, 25), 0);
}

TEST(Screen, NonFiniteAndHugeCoordinatesDoNothing) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetViewport(0, 0, 500, 479);
  s.SetWindow(-22, -22, 22, 22, true);
  Image dot{1, 1, {3}};
  const std::vector<uint8_t> before = Page(s);
  // 1e30 and 1e300 are finite but far beyond the range of int, so a test for NaN and infinity
  // alone would not be enough.
  const double bad[] = {kNan, kInf, -kInf, 1e30, -1e30, 1e300};
  for (double b : bad) {
    // The bad value stands in x, in y and in both, so neither coordinate may go unchecked.
    for (auto [x, y] : {std::pair{b, 0.0}, {0.0, b}, {b, b}}) {
      s.SetPixel(x, y, 15);
      EXPECT_EQ(s.ReadPixel(x, y), -1) << x << "," << y;
      int px, py;
      EXPECT_FALSE(s.MapToPixel(x, y, px, py));
      s.Circle(x, y, 1, 15);
      s.FloodFill(x, y, 15, 9);
      EXPECT_FALSE(s.DrawImage(x, y, dot));
      EXPECT_EQ(s.CopyImage(x, y, 0, 0).width, 0);
    }
    // Here the centre is valid and only the radius is bad.
    s.Circle(0, 0, b, 15);
    s.Box(kNan, 0, b, 1, 15);
    EXPECT_EQ(Page(s), before) << b;
  }
  // With the old window still in force, its corner (22, 22) maps to column 500, row 0, as before.
  s.SetWindow(kNan, 0, 1, 1, true);  // refused: the old window stays
  int px, py;
  EXPECT_TRUE(s.MapToPixel(22, 22, px, py));
  EXPECT_EQ(px, 500);
  EXPECT_EQ(py, 0);
}

TEST(Screen, BoxWithAFarCornerShowsItsVisibleEdges) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetViewport(0, 0, 99, 99);
  // The far corner is finite, so the box is clipped and not dropped. Its left and top edges run to
  // the viewport's last row and column; the right and bottom edges lie outside, which leaves (99,
  // 99) at 0.
  s.Box(5, 5, 1e30, 1e30, 9);
  EXPECT_EQ(At(s, 5, 5), 9);
  EXPECT_EQ(At(s, 99, 5), 9);
  EXPECT_EQ(At(s, 5, 99), 9);
  EXPECT_EQ(At(s, 99, 99), 0);
  EXPECT_EQ(At(s, 100, 5), 0);
  EXPECT_EQ(At(s, 50, 50), 0);
}

TEST_F(DrawingArea, FloodFillStopsOnlyAtTheBorderColour) {
  s.SetWindow(0, 0, 639, 479, false);
  s.Box(0, 0, 639, 479, 9);
  s.Box(1, 1, 638, 478, 8);
  // Neither the border colour nor the paint colour. It has to be painted over, and so does the
  // inner box in colour 8.
  Put(s, 200, 100, 3);
  for (int x = 300; x < 320; ++x) Put(s, x, 300, 7);  // already the paint colour: crossed
  s.SetWindow(-22, -22, 22, 22, true);
  // The seed is given in window coordinates: (0, 0) lands on pixel (250, 240). The paint colour
  // comes before the border colour.
  s.FloodFill(0, 0, 7, 9);
  for (int y = 1; y <= 478; ++y)
    for (int x = 1; x <= 499; ++x) ASSERT_EQ(At(s, x, y), 7) << x << "," << y;
  for (int y = 0; y < 480; ++y) {
    // Both columns carry the border colour 9 and must survive. Column 501 is 0, so paint leaking
    // past the viewport would show there.
    ASSERT_EQ(At(s, 0, y), 9);
    ASSERT_EQ(At(s, 500, y), 9);
    ASSERT_EQ(At(s, 501, y), 0) << "left the viewport at row " << y;
  }
}

TEST_F(DrawingArea, FloodFillOfARegionAndEdgeCases) {
  // A closed border ring; outside it nothing changes.
  for (int x = 10; x <= 20; ++x) Put(s, x, 10, 4), Put(s, x, 20, 4);
  for (int y = 10; y <= 20; ++y) Put(s, 10, y, 4), Put(s, 20, y, 4);
  // A pixel of another colour inside the ring; it does not stop the fill and ends up painted.
  Put(s, 15, 12, 6);
  s.FloodFill(15, 15, 2, 4);
  EXPECT_EQ(At(s, 11, 11), 2);
  EXPECT_EQ(At(s, 19, 19), 2);
  EXPECT_EQ(At(s, 15, 12), 2);
  EXPECT_EQ(At(s, 10, 15), 4);
  EXPECT_EQ(At(s, 9, 15), 0);
  EXPECT_EQ(At(s, 21, 15), 0);
  EXPECT_EQ(At(s, 15, 21), 0);

  const std::vector<uint8_t> before = Page(s);
  s.FloodFill(10, 10, 5, 4);  // the seed is on the border
  s.FloodFill(501, 10, 5, 4);  // the seed is outside
  EXPECT_EQ(Page(s), before);

  s.SetViewport(100, 100, 109, 109);  // no border at all: the viewport bounds it
  // The seed counts from the viewport's corner, so it is absolute pixel (103, 103). No pixel here
  // has colour 4, so the fill spreads to all 10 by 10 pixels and stops at the edges.
  s.FloodFill(3, 3, 12, 4);
  EXPECT_EQ(At(s, 100, 100), 12);
  EXPECT_EQ(At(s, 109, 109), 12);
  EXPECT_EQ(At(s, 99, 105), 0);
  EXPECT_EQ(At(s, 110, 105), 0);
  EXPECT_EQ(At(s, 105, 110), 0);
}

// The bead of symbol 3 as built by the plotter.
const Image kBead{3, 3, {8, 11, 7, 11, 3, 11, 15, 11, 0}};

TEST_F(DrawingArea, DrawImageStandsOnThePointWithYUp) {
  // 501 columns and 480 rows match the window exactly, so one unit is one pixel.
  s.SetWindow(0, 0, 500, 479, true);  // x -> column x, y -> row 479 - y
  // y = 279 maps to row 479 - 279 = 200. The image's first row goes there and the next ones above
  // it, so the expected rows are those of kBead in reverse order.
  ASSERT_TRUE(s.DrawImage(100, 279, kBead));
  const int expected[3][3] = {{15, 11, 0}, {11, 3, 11}, {8, 11, 7}};  // rows 198, 199, 200
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(At(s, 100 + c, 198 + r), expected[r][c]) << r << "," << c;
  EXPECT_EQ(At(s, 100, 201), 0);
  EXPECT_EQ(At(s, 100, 197), 0);
  EXPECT_EQ(At(s, 103, 200), 0);
}

TEST_F(DrawingArea, DrawImageGoesDownInScreenForm) {
  s.SetWindow(0, 0, 500, 479, false);
  // In screen form y grows downwards, so the first image row lies on row 200 and the last on 202:
  // the bead appears the other way up.
  ASSERT_TRUE(s.DrawImage(100, 200, kBead));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(At(s, 100 + c, 200 + r), kBead.pixels[r * 3 + c]);
  s.ResetWindow();  // plain pixels, also downwards
  ASSERT_TRUE(s.DrawImage(10, 10, kBead));
  EXPECT_EQ(At(s, 10, 10), 8);
  EXPECT_EQ(At(s, 12, 12), 0);
}

TEST_F(DrawingArea, DrawImageRefusesWhenAnyPixelIsOutside) {
  // The image needs three columns from x and three rows from y. Column 498 fits, as it ends at
  // 500, but 499 does not. With y up, 477 starts on row 2 and ends on row 0, while 478 starts on
  // row 1 and would need row -1.
  struct Case { bool y_up; double x, y; bool fits; } cases[] = {
      {true, 498, 279, true},  {true, 499, 279, false}, {true, 500, 279, false},
      {true, 100, 477, true},  {true, 100, 478, false}, {true, 100, 479, false},  // rows 2, 1, 0
      {true, 100, 0, true},    {true, -1, 100, false},
      {false, 100, 477, true}, {false, 100, 478, false}, {false, 100, 0, true},
      {false, 498, 0, true},   {false, 499, 0, false},
  };
  for (const Case& c : cases) {
    // Without this a bead left by an earlier case could hide one that was partly drawn over the
    // same pixels.
    s.ClearViewport();
    s.SetWindow(0, 0, 500, 479, c.y_up);
    const std::vector<uint8_t> before = Page(s);
    EXPECT_EQ(s.DrawImage(c.x, c.y, kBead), c.fits) << c.y_up << " " << c.x << "," << c.y;
    if (!c.fits) {
      EXPECT_EQ(Page(s), before) << c.y_up << " " << c.x << "," << c.y;
    }
  }
}

TEST_F(DrawingArea, CopyImageRowsTopDown) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Put(s, 30 + c, 40 + r, kBead.pixels[r * 3 + c]);
  Image copy = s.CopyImage(32, 42, 30, 40);  // corners in either order
  EXPECT_EQ(copy.width, 3);
  EXPECT_EQ(copy.height, 3);
  EXPECT_EQ(copy.pixels, kBead.pixels);

  s.SetWindow(0, 0, 500, 479, true);  // y up: the same pixels, still top row first
  // y = 439 and 437 are rows 40 and 42, so this names the same pixels as above. The order of the
  // copied rows does not depend on the window's direction, unlike the order in which DrawImage
  // lays them down.
  copy = s.CopyImage(30, 479 - 40, 32, 479 - 42);
  EXPECT_EQ(copy.pixels, kBead.pixels);

  // Column 501 is one past the edge. The result is empty, width 0, not a copy cut down to the
  // visible part.
  EXPECT_EQ(s.CopyImage(499, 0, 501, 2).width, 0);  // partly outside: nothing
}

TEST(Screen, TwoPagesDrawHidden) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x350x2);
  EXPECT_EQ(s.height(), 350);
  // The first number is the page drawn on, the second the page shown. ReadPixel and CopyImage
  // follow the first.
  s.SetPages(1, 0);
  s.SetPixel(3, 0, 13);
  EXPECT_EQ(s.ReadPixel(3, 0), 13);
  EXPECT_EQ(s.shown_pixels()[3], 0);
  EXPECT_EQ(s.CopyImage(3, 0, 3, 0).pixels, std::vector<uint8_t>{13});
  s.SetPages(1, 1);
  EXPECT_EQ(s.shown_pixels()[3], 13);
  // The pixel was drawn on page 1 only, so page 0 still holds 0.
  s.SetPages(0, 0);
  EXPECT_EQ(s.ReadPixel(3, 0), 0);
  s.SetMode(ScreenMode::Vga640x480);
  EXPECT_EQ(s.ReadPixel(3, 0), 0);
  s.SetPages(1, 1);  // one page only in this mode: refused
  // If the refused call had changed only one of the two pages, these pointers would differ.
  EXPECT_EQ(s.drawing_pixels(), s.shown_pixels());
  EXPECT_EQ(s.text_rows(), 30);
  EXPECT_EQ(s.height(), 480);
}

TEST(Screen, CircleIsRoundInPixelsWithRadiusInXUnits) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetViewport(0, 0, 100, 100);
  // The viewport spans 100 pixel steps each way: 100 / 50 = 2 for x and 100 / 25 = 4 for y. With
  // the y scale the radius would be 20 pixels instead of 10.
  s.SetWindow(0, 0, 50, 25, true);  // 2 pixels per x unit, 4 per y unit
  s.Circle(25, 12.5, 5, 14);        // centre pixel (50, 50), pixel radius 10
  for (auto [x, y] : {std::pair{60, 50}, {40, 50}, {50, 40}, {50, 60}})
    EXPECT_EQ(At(s, x, y), 14) << x << "," << y;
  // One pixel further out, one further in, and the centre: the line is one pixel thick there and
  // the circle is not filled.
  for (auto [x, y] : {std::pair{61, 50}, {59, 50}, {50, 61}, {50, 39}, {50, 50}})
    EXPECT_EQ(At(s, x, y), 0) << x << "," << y;
  int ring = 0;
  for (int y = 0; y < 101; ++y)
    for (int x = 0; x < 101; ++x)
      if (At(s, x, y) == 14) {
        ++ring;
        const double d = std::hypot(x - 50, y - 50);
        EXPECT_NEAR(d, 10, 0.75) << x << "," << y;
      }
  // Guards against gaps, which the distance check cannot see: a closed ring of radius 10 needs
  // more than 50 pixels.
  EXPECT_GT(ring, 50);

  // The centre maps to pixel (0, 100) and the radius to 20 pixels, so only the upper right quarter
  // lies in the viewport.
  s.Circle(0, 0, 10, 6);  // centre at the bottom left corner: clipped
  EXPECT_EQ(At(s, 20, 100), 6);
  EXPECT_EQ(At(s, 0, 80), 6);
  EXPECT_EQ(At(s, 0, 120), 0);  // below the viewport
}

// Checks a text cell against a glyph: ink in colour, the rest of the cell 0.
template <size_t H>
void ExpectGlyph(Screen& s, int row, int col, const std::array<uint8_t, H>& glyph, int colour) {
  // H, the cell's height, is deduced from the glyph's array, so one function serves both fonts.
  // Cell (1, 1) starts at pixel (0, 0), and cell (3, 5) of an 8-line font at (32, 16).
  for (int line = 0; line < int(H); ++line)
    for (int b = 0; b < 8; ++b) {
      // The highest bit is the leftmost pixel: a line of 0x81 inks the first and the last of the
      // eight.
      const int want = (glyph[line] & (0x80 >> b)) ? colour : 0;
      // Stops at the first wrong pixel, but returns only from this function; the calling test goes
      // on.
      ASSERT_EQ(At(s, (col - 1) * 8 + b, (row - 1) * int(H) + line), want)
          << "row " << row << " col " << col << " line " << line << " bit " << b;
    }
}

// Both text grids: 30 rows of 8x16 cells, 60 rows of 8x8, each with its font.
TEST(ScreenText, EachGridDrawsItsFontCellByCell) {
  // The two fonts have glyph arrays of different length, hence different types, so each grid
  // brings its own call of ExpectGlyph behind a common signature.
  struct Grid {
    int rows;
    std::function<void(Screen&, int row, int col, uint8_t code, int colour)> expect_glyph;
  };
  const Grid grids[] = {
      {30, [](Screen& s, int r, int c, uint8_t code, int colour) {
         ExpectGlyph(s, r, c, kFont8x16[code], colour);
       }},
      {60, [](Screen& s, int r, int c, uint8_t code, int colour) {
         ExpectGlyph(s, r, c, kFont8x8[code], colour);
       }},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(std::to_string(g.rows) + " rows");
    Screen s;
    s.SetMode(ScreenMode::Vga640x480);
    s.SetTextRows(g.rows);
    EXPECT_EQ(s.text_rows(), g.rows);
    s.SetViewport(0, 0, 9, 9);  // text is not clipped by the viewport
    // In the 30-row grid cell (3, 5) covers columns 32..39 and rows 32..47, so this pixel lies in
    // it and its colour 5 must not survive.
    Put(s, 33, 33, 5);          // the whole cell is repainted
    s.SetTextColour(12);
    s.Locate(3, 5);
    // false leaves the cursor right after the text, so "B" goes to column 6. The later true moves
    // it to column 1 of row 4.
    s.Print("A", false);
    g.expect_glyph(s, 3, 5, 'A', 12);
    EXPECT_EQ(s.CellCode(3, 5), 'A');
    EXPECT_EQ(s.CellCode(3, 6), -1);
    s.Print("B", true);  // then the next line
    g.expect_glyph(s, 3, 6, 'B', 12);
    s.Print("\x18", false);
    g.expect_glyph(s, 4, 1, 24, 12);  // code page 437 arrow up
    s.SetTextColour(15);
    s.Locate(g.rows, 80);
    s.Print("Z", false);
    g.expect_glyph(s, g.rows, 80, 'Z', 15);
  }
}

// The 8x8 font has the PC's layout: the lower-half block inks rows 4..7 of its cell only.
TEST(ScreenText, SixtyRowHalfBlockInksTheLowerHalf) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  s.SetTextColour(1);
  // Cell (49, 65) begins at row 48 * 8 = 384 and column 64 * 8 = 512, the starts of the loops
  // below; its lower half begins at row 388.
  s.Locate(49, 65);
  s.Print("\xDC", false);
  for (int y = 384; y < 392; ++y)
    for (int x = 512; x < 520; ++x) EXPECT_EQ(At(s, x, y), y >= 388 ? 1 : 0) << x << "," << y;
  EXPECT_EQ(At(s, 520, 390), 0);
}

TEST(ScreenText, SameRowCountIsANoOpAChangeClears) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  s.Locate(2, 2);
  s.Print("x", false);
  s.SetPixel(300, 300, 4);
  // Setting the count already in force must keep both the text and the pixels; setting 30 below
  // wipes both.
  s.SetTextRows(60);
  EXPECT_EQ(s.CellCode(2, 2), 'x');
  EXPECT_EQ(s.ReadPixel(300, 300), 4);
  s.SetTextRows(30);
  EXPECT_EQ(s.text_rows(), 30);
  EXPECT_EQ(s.CellCode(2, 2), -1);
  EXPECT_EQ(s.ReadPixel(300, 300), 0);
}

TEST(ScreenText, CursorWrapsAndStaysOnTheLastRow) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  // Only columns 79 and 80 are left on this row, so the third letter wraps to column 1 of the
  // next.
  s.Locate(1, 79);
  s.Print("abc", false);
  EXPECT_EQ(s.CellCode(1, 79), 'a');
  EXPECT_EQ(s.CellCode(1, 80), 'b');
  EXPECT_EQ(s.CellCode(2, 1), 'c');
  s.Locate(30, 80);
  // "y" wraps from the last column but stays on row 30, as there is no row below. The line end
  // then puts the cursor back at column 1, where "z" overwrites it.
  s.Print("xy", true);
  s.Print("z", false);
  EXPECT_EQ(s.CellCode(30, 80), 'x');
  EXPECT_EQ(s.CellCode(30, 1), 'z');  // y was written there, then z over it
  s.Locate(31, 1);                    // off the grid: the cursor stays
  // After "z" the cursor stood at column 2 of row 30, and the refused Locate left it there.
  s.Print("q", false);
  EXPECT_EQ(s.CellCode(30, 2), 'q');
}

TEST(ScreenText, TextDumpAndClearedRegions) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  s.Locate(1, 1);
  s.Print("Hi \xDC\x18", false);
  // The length is given because a plain string would end at the zero byte. Code 0 takes up a cell
  // and comes out as a space in the dump.
  s.Print(std::string_view("\0x", 2), false);
  s.Locate(60, 80);
  s.Print("\xB2", false);
  s.Locate(10, 1);
  s.Print("gone", false);
  s.Locate(10, 63);
  s.Print("kept", false);  // columns 63..66: pixel columns 496..527, not wholly inside
  // Row 72 is the top of text row 10. Column 63 is only partly covered, up to pixel 500, so the
  // whole of "kept" survives while "gone" is blanked. Row 60's last cell lies right of the
  // viewport.
  s.SetViewport(0, 72, 500, 479);
  s.ClearViewport();

  const Snapshot snap = s.Capture();
  EXPECT_EQ(snap.rows, 60);
  const std::string dump = snap.TextDump();
  std::vector<std::string> lines;
  // Collects only lines that end in a newline, so 60 lines also means that the last row has one.
  for (size_t start = 0, end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(dump.substr(start, end - start));
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[0], "Hi \u2584\u2191 x" + std::string(73, ' '));
  EXPECT_EQ(lines[9], std::string(62, ' ') + "kept" + std::string(14, ' '));
  EXPECT_EQ(lines[59], std::string(79, ' ') + "\u2593");
  EXPECT_EQ(lines[30], std::string(80, ' '));
}

TEST(ScreenText, CellsHoldTellsWhetherARunOfCellsHoldsTheseCodes) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  s.Locate(3, 78);
  s.Print("abc", false);
  // -1 stands for a cell with no text, the value CellCode also gives for it.
  const std::vector<int16_t> abc = {'a', 'b', 'c'}, ab_blank = {'a', 'b', 'c', -1};
  struct Case {
    int row, column;
    // A reference, so the vectors have to outlive the table; they are declared before it for that
    // reason.
    const std::vector<int16_t>& codes;
    bool holds;
  };
  const std::vector<int16_t> none = {}, blanks = {-1, -1};
  // A run may not go past column 80: four codes from column 78 would need column 81. An empty run
  // holds, but only if its starting cell is on the grid, so column 80 gives true and column 81
  // false.
  const Case cases[] = {
      {3, 78, abc, true},      {3, 77, abc, false},     {3, 78, ab_blank, false},  // past column 80
      {3, 76, blanks, true},   {4, 1, blanks, true},    {0, 1, blanks, false},
      {61, 1, blanks, false},  {3, 81, none, false},    {3, 80, none, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.CellsHold(c.row, c.column, c.codes), c.holds) << c.row << "," << c.column;
}

// Clears one after another on a row of text: each blanks the cells wholly inside it and no other,
// whatever was blanked or written before (one row of the 60-row grid, 8 pixels a cell).
TEST(ScreenText, ClearsAfterClearsBlankOnlyTheCellsInside) {
  struct Step {
    const char* what;
    int column;        // > 0: print `text` there; otherwise clear the cells from..to
    const char* text;  // or nothing
    int from, to;      // columns, from 1
    const char* line;  // columns 1..40 of the row afterwards
  };
  // The steps add up on one screen, so each expected line includes what the earlier steps left.
  const Step steps[] = {
      {"text at one place", 1, "ab", 0, 0, "ab                                      "},
      {"at two", 9, "cd", 0, 0, "ab      cd                              "},
      {"at three", 17, "ef", 0, 0, "ab      cd      ef                      "},
      {"the middle", 0, nullptr, 9, 10, "ab              ef                      "},
      {"the left end", 0, nullptr, 1, 1, " b              ef                      "},
      {"the right end", 0, nullptr, 18, 30, " b              e                       "},
      {"written again", 5, "xyz", 0, 0, " b  xyz         e                       "},
      {"a part with nothing", 0, nullptr, 25, 40, " b  xyz         e                       "},
      {"most of it", 0, nullptr, 2, 16, "                e                       "},
      {"written past", 20, "q", 0, 0, "                e  q                    "},
      {"all", 0, nullptr, 1, 40, "                                        "},
  };
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  for (const Step& step : steps) {
    if (step.column > 0) {
      s.ResetViewport();
      s.Locate(5, step.column);
      s.Print(step.text, false);
    } else {
      // Turns cells into pixels: columns 9..10 become 64..79, and rows 32..39 are text row 5. The
      // viewport covers whole cells exactly, so the neighbours must keep their codes.
      s.SetViewport((step.from - 1) * 8, 32, step.to * 8 - 1, 39);
      s.ClearViewport();
    }
    const std::string dump = s.Capture().TextDump();
    // A dump line of plain characters is 80 bytes and a newline, so row 5 starts at byte 4 * 81 =
    // 324.
    EXPECT_EQ(dump.substr(4 * 81, 40), step.line) << step.what;
  }
}

// A cell that shows its glyph is not drawn again; whatever was drawn over it, the same text
// printed again shows the glyph whole. Coordinates are the viewport's.
TEST(ScreenText, TheSameTextAgainRepairsWhatWasDrawnOverIt) {
  struct Case {
    const char* what;
    void (*draw_over)(Screen& s);
  };
  const Case cases[] = {
      {"a pixel", [](Screen& s) { s.SetPixel(5, 2, 0); }},
      {"a plotted point", [](Screen& s) { *s.PixelToChange(6, 3) = 9; }},
      {"a box", [](Screen& s) { s.Box(3, 1, 8, 6, 4); }},
      {"a circle", [](Screen& s) { s.Circle(7, 4, 2, 6); }},
      {"an image", [](Screen& s) { s.DrawImage(4, 2, Image{2, 2, {1, 2, 3, 4}}); }},
      {"a fill", [](Screen& s) { s.FloodFill(11, 7, 3, 14); }},
      {"a clear", [](Screen& s) { s.ClearViewport(); }},
      {"another colour", [](Screen& s) {
         // The cell still holds the code of "W" but in colour 3. Comparing codes alone would
         // wrongly skip drawing it again.
         s.SetTextColour(3);
         s.Locate(7, 13);
         s.Print("W", false);
       }},
      {"a kept viewport put back", [](Screen& s) {
         s.KeepViewport();
         s.SetPixel(4, 2, 1);
         s.RestoreKeptViewport();
       }},
  };
  for (const Case& c : cases) {
    Screen s;
    s.SetMode(ScreenMode::Vga640x480);
    s.SetTextRows(60);
    s.SetViewport(96, 48, 111, 63);  // text cells (7, 13) and (7, 14) and the row below; from 0
    s.SetTextColour(14);
    s.Locate(7, 13);
    s.Print("WW", false);
    c.draw_over(s);
    // Needed again because one of the cases leaves another colour set.
    s.SetTextColour(14);
    s.Locate(7, 13);
    s.Print("WW", false);
    ExpectGlyph(s, 7, 13, kFont8x8['W'], 14);
    ExpectGlyph(s, 7, 14, kFont8x8['W'], 14);
    // ExpectGlyph does not know the case, so its name is added here; the first case that fails
    // ends the test.
    if (::testing::Test::HasFailure()) FAIL() << "after " << c.what;
  }
}

TEST(Screen, LeavingGraphicsKeepsTheLastScreen) {
  Screen s;
  // A new screen is 400 lines high.
  EXPECT_EQ(s.LastGraphics().height, 400);  // none left yet: the screen now
  s.SetMode(ScreenMode::Vga640x480);
  s.SetPixel(7, 8, 11);
  s.Locate(2, 3);
  s.Print("K", false);
  s.SetMode(ScreenMode::Text80x25);
  // Entering text mode blanks both the pixels and the cells, so the picture checked below can only
  // come from what was saved on leaving.
  EXPECT_EQ(s.ReadPixel(7, 8), 0);
  EXPECT_EQ(s.CellCode(2, 3), -1);
  const Snapshot last = s.LastGraphics();
  EXPECT_EQ(last.height, 480);
  EXPECT_EQ(last.pixels[8 * 640 + 7], 11);
  // The cells in a snapshot are counted from 0: row 2, column 3 is 1 * 80 + 2.
  EXPECT_EQ(last.cells[1 * 80 + 2], 'K');
  EXPECT_EQ(s.text_colour(), 15);
}

TEST(Screen, LastGraphicsIsTheScreenNowWhileAGraphicsModeIsOn) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x350x2);  // start-up's mode, left for the 480-line one
  s.SetPixel(1, 1, 4);
  s.SetMode(ScreenMode::Vga640x480);
  s.SetPixel(7, 8, 11);
  const Snapshot now = s.LastGraphics();
  EXPECT_EQ(now.height, 480);
  EXPECT_EQ(now.pixels[8 * 640 + 7], 11);
  // The pixel drawn in the mode left earlier must not show up in the picture of the present one.
  EXPECT_EQ(now.pixels[1 * 640 + 1], 0);
}

TEST(Screen, TheLastGraphicsAreThePageShownNotTheOneDrawnOn) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x350x2);
  s.SetPages(1, 1);
  s.SetPixel(5, 6, 9);
  s.SetPages(0, 1);  // drawn hidden on page 0 while page 1 is shown
  // The same place as on the page shown, in another colour, so the snapshot tells which page it
  // came from: 9 for page 1, 3 for page 0.
  s.SetPixel(5, 6, 3);
  s.SetPixel(10, 6, 3);
  s.SetMode(ScreenMode::Text80x25);
  const Snapshot last = s.LastGraphics();
  EXPECT_EQ(last.height, 350);
  EXPECT_EQ(last.pixels[6 * 640 + 5], 9);
  EXPECT_EQ(last.pixels[6 * 640 + 10], 0);
  // The pages of the next mode start blank, both of them.
  s.SetMode(ScreenMode::Vga640x350x2);
  // Both pages are checked because both were drawn on before the mode changed.
  for (int page : {0, 1}) {
    s.SetPages(page, page);
    EXPECT_EQ(s.ReadPixel(5, 6), 0) << "page " << page;
    EXPECT_EQ(s.ReadPixel(10, 6), 0) << "page " << page;
  }
  EXPECT_EQ(s.LastGraphics().pixels[6 * 640 + 5], 0);  // the screen now, while in graphics
}

// A page is 640x480 bytes, 75 pages of memory: making a screen, changing modes and keeping a small
// viewport should touch only what is drawn, not fill or copy whole pages.
TEST(Screen, PagesCostMemoryOnlyWhereDrawn) {
  const long before = test::MinorPageFaults();
  {
    // The inner block ends the screen's life before the faults are counted, so destroying it is
    // measured as well.
    Screen s;
    s.SetMode(ScreenMode::Vga640x350x2);
    s.SetPages(1, 0);
    s.SetPixel(1, 1, 4);
    s.SetMode(ScreenMode::Vga640x480);
    s.SetPixel(7, 8, 11);
    s.SetViewport(0, 0, 99, 3);
    s.KeepViewport();
    s.SetMode(ScreenMode::Text80x25);
  }
  // The limit lies well below the 75 memory pages of one screen page, so filling or copying even a
  // single one in full would exceed it.
  EXPECT_LT(test::MinorPageFaults() - before, 40);
}

TEST(Screen, ModeResetsViewportWindowAndColour) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetViewport(100, 100, 200, 200);
  s.SetWindow(0, 0, 1, 1, true);
  s.SetTextColour(3);
  // The same mode is set again, which must reset everything as a change to another mode does.
  s.SetMode(ScreenMode::Vga640x480);
  EXPECT_EQ(s.text_colour(), 15);
  // Lands in the far corner only if both are gone: the old viewport ended at 200, and the old
  // window covered only 0..1.
  s.SetPixel(639, 479, 2);
  EXPECT_EQ(At(s, 639, 479), 2);
}

}  // namespace
}  // namespace qel::io
