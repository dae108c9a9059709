// The emulated VGA screen: plain memory, one colour index (0..15) per pixel, shared by both
// backends. Graphics operations work in the current logical coordinates (viewport + optional
// window) and are clipped to the viewport; text is drawn in code page 437 on the character grid
// over the graphics.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/blank_page.h"
#include "machine/kept_viewport.h"
#include "machine/vga_palette.h"
#include "machine/watched_areas.h"

namespace qel::io {

enum class ScreenMode : uint8_t {
  Text80x25,     // 80x25 text mode (shown as 640x400 with the 8x16 font)
  Vga640x350x2,  // 640x350, 16 colours, two pages
  Vga640x480,    // 640x480, 16 colours, text grid 80x30 (8x16 cells) or 80x60 (8x8 cells)
};

// A copied pixel rectangle: width x height colour indexes, rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// What a screen shows at one moment: for PNG files and text dumps.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // width * height colour indexes
  int rows = 0;                  // text rows of the grid
  std::vector<int16_t> cells;    // Screen::kColumns * rows codes, -1 where nothing stands
  std::string TextDump() const;  // one line per row, 80 characters, UTF-8
};

class Screen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kMaxHeight = 480;
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 60;

  Screen();
  static_assert(kWidth == KeptViewport::kWidth && kMaxHeight == KeptViewport::kMaxHeight);
  static_assert(size_t(kWidth) * kMaxHeight == BlankPage::kSize);

  // --- Modes and pages -------------------------------------------------------------------
  // Setting a mode clears all pages, resets viewport, window, cursor and text colour (15).
  void SetMode(ScreenMode mode);
  ScreenMode mode() const { return mode_; }
  // 640x480 only: 30 rows of 8x16 cells or 60 rows of 8x8; a change clears the screen, the same
  // count is a no-op.
  void SetTextRows(int rows);
  int text_rows() const { return rows_; }
  // 640x350 mode: page written by drawing operations and page presented.
  void SetPages(int drawing_page, int shown_page);
  int width() const { return kWidth; }
  int height() const { return height_; }

  // --- Viewport and window --------------------------------------------------------------
  // Viewport in absolute pixels (inclusive). Coordinates become relative to its top left; a
  // logical window in force is fitted to the new viewport. Corners in either order; the part off
  // the screen is cut, and one wholly off it is refused.
  void SetViewport(int x1, int y1, int x2, int y2);
  void ResetViewport();  // the whole screen
  void ClearViewport();  // to colour 0; blanks text cells wholly inside it
  void ClearScreen();    // whole drawing page to 0, all text cells blank, cursor home
  // Logical window over the viewport: (x1,y1) maps to the viewport's left edge and (x2,y2) to its
  // right edge; y_up puts y2 at the top (the plot form), otherwise y1 at the top (screen form).
  // Corners in either order; an empty or non-finite window is refused (the old one stays).
  void SetWindow(double x1, double y1, double x2, double y2, bool y_up);
  void ResetWindow();  // plain pixel coordinates relative to the viewport

  // --- Drawing in logical coordinates ---------------------------------------------------
  // Huge, infinite or NaN coordinates are simply outside.
  void SetPixel(double x, double y, int colour);
  int ReadPixel(double x, double y) const {  // -1 outside the viewport; inline, as MapToPixel
    int px, py;
    return MapToPixel(x, y, px, py) ? page(draw_page_)[py * kWidth + px] : -1;
  }
  void Box(double x1, double y1, double x2, double y2, int colour);  // outline
  void Circle(double x, double y, double radius, int colour);        // radius in x units
  void FloodFill(double x, double y, int paint, int border);
  Image CopyImage(double x1, double y1, double x2, double y2) const;
  // Replaces pixels: first row on the point's row, later rows below it, or above it when the
  // window has y upwards. An image that does not fit entirely in the viewport is not drawn
  // (returns false).
  bool DrawImage(double x, double y, const Image& image);

  // Maps a logical point to the absolute pixel inside the viewport; false when outside.
  // Inline and branch-light: the comparisons also reject NaN and infinities, and nothing is
  // converted to int before it is known to be inside.
  bool MapToPixel(double x, double y, int& px, int& py) const {
    const double fx = (x - wx1_) * sx_ + 0.5;
    const double fy = (y - wy1_) * sy_ + 0.5;
    if (!(fx >= 0.0 && fx < vw_ && fy >= 0.0 && fy < vh_)) return false;
    px = vx1_ + int(fx);
    py = vy1_ + int(fy);
    return true;
  }
  // The plotter's fast path: the drawing page's pixel a logical point falls on, counted as
  // changed, or nullptr outside the viewport.
  uint8_t* PixelToChange(double x, double y) {
    int px, py;
    if (!MapToPixel(x, y, px, py)) return nullptr;
    Touch(px, py);
    return page(draw_page_).data() + py * kWidth + px;
  }
  const uint8_t* drawing_pixels() const { return page(draw_page_).data(); }
  // Raw access for tests and tools: everything on the drawing page then counts as changed.
  uint8_t* WritablePixels();

  // --- What the panel need not draw again --------------------------------------------------
  // For a part of the screen set up the same way again and again: KeepViewport keeps the
  // viewport's pixels as they are now, and RestoreKeptViewport puts them back, copying only what
  // was drawn over since, and blanks the text cells wholly inside, as ClearViewport does. It
  // returns false, changing nothing, unless the kept pixels are of this viewport on this page
  // (a mode change or a clear of the screen forgets them).
  void KeepViewport();
  bool RestoreKeptViewport();
  // For a part drawn once and left alone: Watch starts watching a rectangle (absolute pixels,
  // inclusive), and Untouched tells whether it is watched and nothing has been drawn in it since,
  // on this page (machine/watched_areas.h).
  using Rect = WatchedAreas::Rect;
  static constexpr uint64_t kNever = WatchedAreas::kNever;
  void Watch(int x1, int y1, int x2, int y2) { watched_.Watch({x1, y1, x2, y2}); }
  bool Untouched(int x1, int y1, int x2, int y2) const {
    return watched_.Untouched({x1, y1, x2, y2});
  }
  bool AllUntouched(std::span<const Rect> rects, uint64_t& untouched_at) const {
    return watched_.AllUntouched(rects, untouched_at);
  }

  // How many pixels rows and rectangles of drawing have written to the drawing pages so far (a
  // clear or a fill each pixel it paints, text each pixel of its cells, putting back the kept
  // viewport each pixel it copies): what setting up a drawing costs, for tests and measurements.
  // Single points are left out, which keeps the plotter's path as short as it is.
  uint64_t bulk_pixels_written() const { return bulk_pixels_written_; }

  // --- Text -----------------------------------------------------------------------------
  void SetTextColour(int colour) { text_colour_ = colour & 15; }
  int text_colour() const { return text_colour_; }
  void Locate(int row, int column);  // from 1; a place off the grid is ignored
  // Writes code page 437 bytes at the cursor (every code a glyph); end_line moves to column 1 of
  // the next row. Past column 80 the text wraps; on the last row it goes on there, no scrolling.
  void Print(std::string_view cp437, bool end_line);

  // --- Output for backends and dumps ------------------------------------------------------
  // Good until the next mode change, which gives the screen fresh pages.
  const uint8_t* shown_pixels() const { return page(shown_page_).data(); }
  Snapshot Capture() const;  // the shown page and the text grid now
  // The last graphics screen: taken when a graphics mode is left (the end of a run sets text
  // mode), otherwise the screen now.
  Snapshot LastGraphics() const;
  // Whether the cells from (row, column) on, in that row, hold these codes (-1 for blank).
  bool CellsHold(int row, int column, std::span<const int16_t> codes) const {
    if (row < 1 || row > rows_ || column < 1 || column > kColumns ||
        size_t(column - 1) + codes.size() > size_t(kColumns))
      return false;
    const int16_t* cells = cells_.data() + size_t(row - 1) * kColumns + (column - 1);
    return std::equal(codes.begin(), codes.end(), cells);
  }
  // Code page 437 code last written into a cell, or -1 (row and column from 1).
  int CellCode(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > kColumns) return -1;
    return cells_[size_t(row - 1) * kColumns + (column - 1)];
  }

 private:
  BlankPage& page(int n) { return pages_[n]; }
  const BlankPage& page(int n) const { return pages_[n]; }
  void StartMode(ScreenMode mode);  // on blank pages
  void DrawGlyph(int row, int column, uint8_t code);         // the cell's pixels only
  bool ToPixel(double x, double y, int& px, int& py) const;  // logical -> absolute, no clipping
  void UpdateMapping();  // scale and origin from the logical window and the viewport
  bool InViewport(int px, int py) const {
    return px >= vx1_ && px <= vx2_ && py >= vy1_ && py <= vy2_;
  }
  void PutClipped(int px, int py, uint8_t colour);
  void BlankCellsIn(int x1, int y1, int x2, int y2);

  // What the screen knows about its pixels, so that putting back the kept viewport and writing
  // an unchanged text line cost only what changed: every write to the drawing page goes through
  // Touch, TouchRow or TouchRect. A point's place is never negative: divided unsigned, it takes a
  // shift alone.
  void Touch(int px, int py) {
    shown_glyph_[glyphs_of_row_[py] + unsigned(px) / 8] = 0;
    kept_.Touch(px, py);
    watched_.Touch(px, py);
  }
  void TouchRow(int py, int x1, int x2) { TouchRect(x1, py, x2, py); }  // pixels x1..x2 of row py
  void TouchRect(int x1, int y1, int x2, int y2);                       // inclusive
  void ForgetGlyphsIn(int py, int x1, int x2);
  void ForgetGlyphs();  // no cell is known to show its glyph
  void ForgetDrawn();   // the kept viewport and the watched rectangles
  void SetCellHeight(int height);

  // Per text cell, the glyph and colour its pixels show on the drawing page (kShown | colour << 8
  // | code), or 0 when something else may have been drawn over it.
  static constexpr uint16_t kShown = 0x8000;
  // Held in the screen itself, and a pixel row's cells found by one look-up: each point touches
  // one of them.
  std::array<uint16_t, size_t(kColumns) * kMaxRows> shown_glyph_{};
  // Pixel row -> where its text row's cells start in shown_glyph_.
  std::array<uint16_t, kMaxHeight> glyphs_of_row_{};

  KeptViewport kept_;
  WatchedAreas watched_;
  uint64_t bulk_pixels_written_ = 0;

  ScreenMode mode_ = ScreenMode::Text80x25;
  int height_ = 400;
  int rows_ = 25;
  int draw_page_ = 0;
  int shown_page_ = 0;
  std::array<BlankPage, 2> pages_;
  int vx1_ = 0, vy1_ = 0, vx2_ = kWidth - 1, vy2_ = 399;
  bool window_on_ = false;
  bool window_y_up_ = false;
  double wx1_ = 0, wy1_ = 0, sx_ = 1, sy_ = 1;                // window origin and scale
  double win_x1_ = 0, win_y1_ = 0, win_x2_ = 0, win_y2_ = 0;  // the logical window as given
  double vw_ = kWidth, vh_ = 400;                             // viewport size in pixels
  int cell_height_ = 16;                                      // set through SetCellHeight
  int text_colour_ = kWhite;
  int cursor_row_ = 1, cursor_col_ = 1;
  std::vector<int16_t> cells_;  // kColumns * kMaxRows codes, -1 blank
  // Per text row, the columns (from 0) outside of which every cell is blank, so that blanking the
  // cells of a viewport with no text in it costs nothing; first > last when the row is blank.
  struct TextSpan {
    int16_t first = kColumns, last = -1;
  };
  std::array<TextSpan, kMaxRows> text_spans_{};
  int leftmost_text_ = kColumns;  // no row has text left of this column
  void ForgetText();  // every cell blank
  // The shown page of the last graphics mode left, taken as it was rather than copied.
  struct LeftGraphics {
    BlankPage pixels;
    int height = 0;
    int rows = 0;
    std::vector<int16_t> cells;
  };
  std::optional<LeftGraphics> last_graphics_;
};

}  // namespace qel::io
