#include "machine/screen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "machine/cp437_table.h"
#include "machine/fonts.h"

namespace qel::io {
namespace {

// Absolute pixel coordinates are clamped this far outside the screen: far enough that clipping
// gives the same result as with the true value, near enough that int arithmetic cannot overflow.
constexpr double kFar = 1 << 20;

// In each mode rows times cell_height is the height, as in 25 * 14 = 350, so the text rows fill
// the screen exactly.
struct ModeInfo {
  int height;
  int rows;
  int cell_height;
};

ModeInfo Info(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Text80x25:
      return {400, 25, 16};
    case ScreenMode::Vga640x350x2:
      return {350, 25, 14};  // the EGA 8x14 cell
    case ScreenMode::Vga640x480:
      return {480, 30, 16};
  }
  // Reached only by a value outside the enum, which is treated as the 480-line mode.
  return {480, 30, 16};
}

// Nearest pixel of an absolute (or relative) pixel position; false for NaN.
bool Round(double v, int& out) {
  if (std::isnan(v)) return false;
  // Halves round upward, also below zero: 2.5 gives 3 and -2.5 gives -2. The clamp has to come
  // before the cast, because converting a double that int cannot hold is undefined; infinities end
  // up at the limits.
  v = std::clamp(std::floor(v + 0.5), -kFar, kFar);
  out = int(v);
  return true;
}

// Glyph row bits (most significant leftmost) -> eight pixels of 1 or 0, the leftmost in the lowest
// byte: times the colour, a whole row of a glyph in one store.
static_assert(std::endian::native == std::endian::little);
constexpr std::array<uint64_t, 256> kRowPixels = [] {
  std::array<uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int b = 0; b < 8; ++b) {
      // Bits 0x81 set byte 0 and byte 7, the leftmost and the rightmost pixel.
      if (bits & (0x80 >> b)) table[bits] |= uint64_t{1} << (8 * b);
    }
  }
  return table;
}();

// Writes one to three bytes, enough for code points up to U+FFFF, which covers code page 437.
// U+2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Snapshot::TextDump() const {
  std::string out;
  out.reserve(size_t(rows) * (Screen::kColumns + 1));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < Screen::kColumns; ++c) {
      const size_t i = size_t(r) * Screen::kColumns + c;
      // A cell missing from a short list counts as empty. Empty cells and code 0 both come out as
      // a space, so each line has kColumns characters.
      const int code = i < cells.size() ? cells[i] : -1;
      AppendUtf8(out, code <= 0 || code > 255 ? U' ' : kCp437ToUnicode[code]);
    }
    out += '\n';
  }
  return out;
}

Screen::Screen() {
  cells_.assign(size_t(kColumns) * kMaxRows, -1);
  StartMode(ScreenMode::Text80x25);
}

// --- Modes and pages -------------------------------------------------------------------------

void Screen::SetMode(ScreenMode mode) {
  if (mode_ != ScreenMode::Text80x25) {
    // The shown page itself is kept, and fresh blank pages take the place of the old.
    last_graphics_ = LeftGraphics{
        std::move(page(shown_page_)), height_, rows_,
        std::vector<int16_t>(cells_.begin(), cells_.begin() + size_t(kColumns) * rows_)};
  }
  for (BlankPage& p : pages_) p = BlankPage();
  StartMode(mode);
}

void Screen::StartMode(ScreenMode mode) {
  mode_ = mode;
  const ModeInfo info = Info(mode);
  height_ = info.height;
  rows_ = info.rows;
  SetCellHeight(info.cell_height);
  draw_page_ = shown_page_ = 0;
  ForgetGlyphs();
  ForgetDrawn();
  ForgetText();
  text_colour_ = kWhite;
  cursor_row_ = cursor_col_ = 1;
  window_on_ = false;
  ResetViewport();
}

void Screen::SetTextRows(int rows) {
  if (mode_ != ScreenMode::Vga640x480 || rows == rows_) return;
  // Only 30 rows of 16 lines or 60 rows of 8 fill 480 lines; other requests are ignored. A real
  // change clears the screen, as the old text does not fit the new grid.
  if (rows != 30 && rows != 60) return;
  rows_ = rows;
  SetCellHeight(rows == 60 ? 8 : 16);
  ClearScreen();
}

void Screen::SetPages(int drawing_page, int shown_page) {
  const int pages = mode_ == ScreenMode::Vga640x350x2 ? 2 : 1;
  if (drawing_page < 0 || drawing_page >= pages || shown_page < 0 || shown_page >= pages) return;
  if (drawing_page != draw_page_) {  // what is known was known of the other page
    ForgetGlyphs();
    ForgetDrawn();
  }
  draw_page_ = drawing_page;
  shown_page_ = shown_page;
}

void Screen::SetCellHeight(int height) {
  cell_height_ = height;
  for (int y = 0; y < kMaxHeight; ++y) {
    glyphs_of_row_[y] = uint16_t(std::min(y / height, kMaxRows - 1) * kColumns);
  }
  ForgetGlyphs();
}

void Screen::ForgetText() {
  std::fill(cells_.begin(), cells_.end(), -1);
  text_spans_.fill(TextSpan{});
  // kColumns stands for no text at all, which lets BlankCellsIn return at once.
  leftmost_text_ = kColumns;
}

// Zero matches no entry that Print stores, because those carry kShown; the next Print therefore
// draws the glyph again.
void Screen::ForgetGlyphs() { std::fill(shown_glyph_.begin(), shown_glyph_.end(), 0); }

void Screen::ForgetGlyphsIn(int py, int x1, int x2) {
  uint16_t* glyphs = shown_glyph_.data() + glyphs_of_row_[py];
  std::fill(glyphs + x1 / 8, glyphs + x2 / 8 + 1, uint16_t{0});
}

void Screen::TouchRect(int x1, int y1, int x2, int y2) {
  bulk_pixels_written_ += uint64_t(x2 - x1 + 1) * uint64_t(y2 - y1 + 1);
  for (int py = y1; py <= y2; ++py) ForgetGlyphsIn(py, x1, x2);
  kept_.TouchRect(x1, y1, x2, y2);
  watched_.TouchIn(x1, y1, x2, y2);
}

void Screen::ForgetDrawn() {
  kept_.Forget();
  watched_.Forget();
}

uint8_t* Screen::WritablePixels() {
  ForgetGlyphs();
  ForgetDrawn();
  return page(draw_page_).data();
}

// --- Viewport and window ---------------------------------------------------------------------

void Screen::SetViewport(int x1, int y1, int x2, int y2) {
  // Corners may come in either order, and the part off the screen is cut away.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kWidth - 1);
  y2 = std::min(y2, height_ - 1);
  if (x1 > x2 || y1 > y2) return;  // nothing of it on the screen: keep the old one
  // The mapping always follows the viewport and window in force: the same again changes nothing
  // (set before every drawing).
  if (x1 == vx1_ && y1 == vy1_ && x2 == vx2_ && y2 == vy2_) return;
  vx1_ = x1;
  vy1_ = y1;
  vx2_ = x2;
  vy2_ = y2;
  UpdateMapping();
}

void Screen::ResetViewport() {
  vx1_ = vy1_ = 0;
  vx2_ = kWidth - 1;
  vy2_ = height_ - 1;
  UpdateMapping();
}

void Screen::ClearViewport() {
  uint8_t* pixels = page(draw_page_).data();
  for (int y = vy1_; y <= vy2_; ++y) {
    TouchRow(y, vx1_, vx2_);
    std::fill(pixels + y * kWidth + vx1_, pixels + y * kWidth + vx2_ + 1, uint8_t(0));
  }
  // Only cells wholly inside lose their text. One cut by the edge keeps its code, though TouchRow
  // has made its glyph unknown.
  BlankCellsIn(vx1_, vy1_, vx2_, vy2_);
}

void Screen::ClearScreen() {
  std::fill_n(page(draw_page_).data(), BlankPage::kSize, 0);
  bulk_pixels_written_ += BlankPage::kSize;
  ForgetGlyphs();
  ForgetDrawn();
  ForgetText();
  cursor_row_ = cursor_col_ = 1;
}

void Screen::SetWindow(double x1, double y1, double x2, double y2, bool y_up) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // UpdateMapping divides by the window's width and height, so neither may be zero.
  if (x1 == x2 || y1 == y2) return;
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double bottom = std::min(y1, y2), top = std::max(y1, y2);
  if (window_on_ && window_y_up_ == y_up && win_x1_ == left && win_x2_ == right &&
      win_y1_ == bottom && win_y2_ == top)
    return;  // the same window again
  win_x1_ = left;
  win_x2_ = right;
  win_y1_ = bottom;
  win_y2_ = top;
  window_on_ = true;
  window_y_up_ = y_up;
  UpdateMapping();
}

void Screen::ResetWindow() {
  window_on_ = false;
  UpdateMapping();
}

void Screen::UpdateMapping() {
  vw_ = vx2_ - vx1_ + 1;
  vh_ = vy2_ - vy1_ + 1;
  if (!window_on_) {
    // Without a window, coordinates are pixels counted from the viewport's top left corner.
    wx1_ = wy1_ = 0;
    sx_ = sy_ = 1;
    return;
  }
  // The window's edges land on the viewport's first and last pixel columns and rows.
  wx1_ = win_x1_;
  // A window from -1 to 1 on a viewport 201 pixels wide gives 200 / 2 = 100 pixels per unit, so x
  // = 1 lands on column 200.
  sx_ = (vw_ - 1) / (win_x2_ - win_x1_);
  const double sy = (vh_ - 1) / (win_y2_ - win_y1_);
  wy1_ = window_y_up_ ? win_y2_ : win_y1_;
  // With y up the origin is the window's top and the scale is negative. For y from 0 to 10 on 101
  // rows, y = 10 gives row 0 and y = 0 gives (0 - 10) * -10 = 100.
  sy_ = window_y_up_ ? -sy : sy;
}

// Fails only for NaN. A pixel it returns may lie outside the viewport, so callers must clip or
// test it.
bool Screen::ToPixel(double x, double y, int& px, int& py) const {
  int rx, ry;
  if (!Round((x - wx1_) * sx_, rx) || !Round((y - wy1_) * sy_, ry)) return false;
  px = vx1_ + rx;
  py = vy1_ + ry;
  return true;
}

// --- Drawing ---------------------------------------------------------------------------------

void Screen::PutClipped(int px, int py, uint8_t colour) {
  if (!InViewport(px, py)) return;
  Touch(px, py);
  page(draw_page_)[size_t(py) * kWidth + px] = colour;
}

void Screen::SetPixel(double x, double y, int colour) {
  // Only the low four bits of the colour count: 17 draws as 1.
  if (uint8_t* pixel = PixelToChange(x, y)) *pixel = uint8_t(colour & 15);
}

void Screen::Box(double x1, double y1, double x2, double y2, int colour) {
  int ax, ay, bx, by;
  if (!ToPixel(x1, y1, ax, ay) || !ToPixel(x2, y2, bx, by)) return;
  // Sorted as pixels, because a window with y up turns the vertical order round.
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const uint8_t c = uint8_t(colour & 15);
  uint8_t* pixels = page(draw_page_).data();
  auto hline = [&](int y) {
    if (y < vy1_ || y > vy2_) return;
    const int from = std::max(ax, vx1_), to = std::min(bx, vx2_);
    if (from > to) return;
    TouchRow(y, from, to);
    std::fill(pixels + y * kWidth + from, pixels + y * kWidth + to + 1, c);
  };
  auto vline = [&](int x) {
    if (x < vx1_ || x > vx2_) return;
    const int from = std::max(ay, vy1_), to = std::min(by, vy2_);
    // An edge drawn before is mostly still there: only the pixels that differ are written.
    for (int y = from; y <= to; ++y) {
      uint8_t& pixel = pixels[y * kWidth + x];
      if (pixel == c) continue;
      Touch(x, y);
      pixel = c;
    }
  };
  // The sides come after the top and bottom, so they find visible corners already in the colour
  // and skip them. Each edge is clipped on its own, and a box partly outside still shows the rest.
  hline(ay);
  hline(by);
  vline(ax);
  vline(bx);
}

void Screen::Circle(double x, double y, double radius, int colour) {
  int cx, cy, r;
  if (!ToPixel(x, y, cx, cy)) return;
  // The radius is scaled by the horizontal factor alone, so the circle stays round in pixels even
  // when the window scales x and y differently.
  const double r_px = radius * sx_;
  // Written as a negated test so that NaN is refused along with negative radii.
  if (!(r_px >= 0.0) || r_px > kFar) return;
  r = int(std::floor(r_px + 0.5));
  // A circle wholly off the viewport draws nothing; skip its work.
  if (cx + r < vx1_ || cx - r > vx2_ || cy + r < vy1_ || cy - r > vy2_) return;
  const uint8_t c = uint8_t(colour & 15);
  // Midpoint circle: one octant computed, mirrored into all eight.
  int dx = r, dy = 0, err = 1 - r;
  // Radius 3 visits (3, 0), (3, 1) and (2, 2), then stops as dx falls below dy. Radius 0 draws the
  // centre alone.
  while (dx >= dy) {
    const int xs[8] = {cx + dx, cx - dx, cx + dx, cx - dx, cx + dy, cx - dy, cx + dy, cx - dy};
    const int ys[8] = {cy + dy, cy + dy, cy - dy, cy - dy, cy + dx, cy + dx, cy - dx, cy - dx};
    for (int k = 0; k < 8; ++k) PutClipped(xs[k], ys[k], c);
    ++dy;
    if (err < 0) {
      err += 2 * dy + 1;
    } else {
      --dx;
      err += 2 * (dy - dx) + 1;
    }
  }
}

void Screen::FloodFill(double x, double y, int paint, int border) {
  int seed_x, seed_y;
  if (!MapToPixel(x, y, seed_x, seed_y)) return;
  const int seed = seed_y * kWidth + seed_x;
  uint8_t* pixels = page(draw_page_).data();
  const uint8_t fill = uint8_t(paint & 15), stop = uint8_t(border & 15);
  if (pixels[seed] == stop) return;
  const int w = vx2_ - vx1_ + 1, h = vy2_ - vy1_ + 1;
  // Visited marks let the fill cross pixels that already have the paint colour.
  std::vector<uint8_t> done(size_t(w) * h, 0);
  // Does no bounds check: callers keep px and py inside the viewport, which is all that done
  // covers.
  auto open = [&](int px, int py) {
    return !done[size_t(py - vy1_) * w + (px - vx1_)] && pixels[py * kWidth + px] != stop;
  };
  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(seed % kWidth, seed / kWidth);
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // The same pixel can be pushed from the rows above and below, and may have been filled since.
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > vx1_ && open(left - 1, sy)) --left;
    while (right < vx2_ && open(right + 1, sy)) ++right;
    TouchRow(sy, left, right);
    for (int px = left; px <= right; ++px) {
      done[size_t(sy - vy1_) * w + (px - vx1_)] = 1;
      pixels[sy * kWidth + px] = fill;
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < vy1_ || ny > vy2_) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        // One seed per run of open pixels is enough, as the run is widened when popped: open
        // columns 3..5 and 8 push 3 and 8.
        if (o && !in_run) stack.emplace_back(px, ny);
        in_run = o;
      }
    }
  }
}

Image Screen::CopyImage(double x1, double y1, double x2, double y2) const {
  int ax, ay, bx, by;
  if (!ToPixel(x1, y1, ax, ay) || !ToPixel(x2, y2, bx, by)) return {};
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  if (!InViewport(ax, ay) || !InViewport(bx, by)) return {};  // only whole rectangles are copied
  Image image;
  image.width = bx - ax + 1;
  image.height = by - ay + 1;
  image.pixels.reserve(size_t(image.width) * image.height);
  const uint8_t* pixels = page(draw_page_).data();
  for (int y = ay; y <= by; ++y)
    image.pixels.insert(image.pixels.end(), pixels + y * kWidth + ax, pixels + y * kWidth + bx + 1);
  return image;
}

bool Screen::DrawImage(double x, double y, const Image& image) {
  // The pixel count must match the size, because the copy below relies on it. An empty image, such
  // as CopyImage returns on failure, is refused here.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * image.height)
    return false;
  int px, py;
  if (!ToPixel(x, y, px, py)) return false;
  const bool up = window_on_ && window_y_up_;
  const int last_x = px + image.width - 1;
  // Ten rows placed at pixel row 50 end at row 41 with y up, and at row 59 otherwise.
  const int last_y = up ? py - (image.height - 1) : py + image.height - 1;
  // Two opposite corners inside mean the whole rectangle is; otherwise nothing is drawn.
  if (!InViewport(px, py) || !InViewport(last_x, last_y)) return false;
  uint8_t* pixels = page(draw_page_).data();
  for (int r = 0; r < image.height; ++r) {
    const int row = up ? py - r : py + r;
    TouchRow(row, px, last_x);
    const uint8_t* src = image.pixels.data() + size_t(r) * image.width;
    std::copy(src, src + image.width, pixels + row * kWidth + px);
  }
  return true;
}

// --- What the panel need not draw again ------------------------------------------------------

void Screen::KeepViewport() { kept_.Keep(page(draw_page_).data(), {vx1_, vy1_, vx2_, vy2_}); }

bool Screen::RestoreKeptViewport() {
  const bool put_back = kept_.PutBack(page(draw_page_).data(), {vx1_, vy1_, vx2_, vy2_},
                                      [this](int y, int x1, int x2) {
                                        bulk_pixels_written_ += uint64_t(x2 - x1 + 1);
                                        ForgetGlyphsIn(y, x1, x2);
                                        // Put back over a watched rectangle, what it showed has
                                        // changed.
                                        watched_.TouchIn(x1, y, x2, y);
                                      });
  if (put_back) BlankCellsIn(vx1_, vy1_, vx2_, vy2_);
  return put_back;
}

// --- Text ------------------------------------------------------------------------------------

void Screen::Locate(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) return;  // off the grid: skipped
  cursor_row_ = row;
  cursor_col_ = column;
}

void Screen::Print(std::string_view cp437, bool end_line) {
  const uint16_t in_colour = uint16_t(kShown | text_colour_ << 8);
  // Row by row: past column 80 the text wraps; the last row is written over rather than scrolled.
  for (size_t at = 0; at < cp437.size();) {
    // Wrapping waits for the next character. Text that ends exactly in column 80 leaves the cursor
    // at 81, and end_line then moves down one row, not two.
    if (cursor_col_ > kColumns) {
      cursor_col_ = 1;
      cursor_row_ = std::min(cursor_row_ + 1, rows_);
    }
    const int first = cursor_col_ - 1;
    // From column 71, 25 characters are split into 10 on this row and 15 on the next.
    const int count = int(std::min<size_t>(cp437.size() - at, size_t(kColumns - first)));
    int16_t* cells = cells_.data() + size_t(cursor_row_ - 1) * kColumns;
    uint16_t* glyphs = shown_glyph_.data() + size_t(cursor_row_ - 1) * kColumns;
    for (int column = first; column < first + count; ++column) {
      const uint8_t code = uint8_t(cp437[at + size_t(column - first)]);
      cells[column] = code;
      // A cell that already shows this glyph in this colour is left as it is.
      const uint16_t shown = uint16_t(in_colour | code);
      if (glyphs[column] != shown) {
        DrawGlyph(cursor_row_, column + 1, code);
        // Has to follow DrawGlyph, whose TouchRow calls set this entry to zero.
        glyphs[column] = shown;
      }
    }
    TextSpan& span = text_spans_[cursor_row_ - 1];
    span.first = std::min<int16_t>(span.first, int16_t(first));
    span.last = std::max<int16_t>(span.last, int16_t(first + count - 1));
    leftmost_text_ = std::min(leftmost_text_, first);
    cursor_col_ += count;
    at += size_t(count);
  }
  if (end_line) {
    cursor_col_ = 1;
    cursor_row_ = std::min(cursor_row_ + 1, rows_);
  }
}

void Screen::DrawGlyph(int row, int column, uint8_t code) {
  const int x0 = (column - 1) * 8, y0 = (row - 1) * cell_height_;
  // The 8x14 cell of the 350-line mode shows the 16-line glyph without its outer rows.
  const uint8_t* glyph = cell_height_ == 8 ? kFont8x8[code].data() : kFont8x16[code].data();
  if (cell_height_ == 14) ++glyph;
  uint8_t* pixels = page(draw_page_).data() + y0 * kWidth + x0;
  for (int line = 0; line < cell_height_; ++line, pixels += kWidth) {
    const uint64_t eight = kRowPixels[glyph[line]] * uint64_t(text_colour_);
    std::memcpy(pixels, &eight, sizeof eight);
  }
  TouchRect(x0, y0, x0 + 7, y0 + cell_height_ - 1);
}

void Screen::BlankCellsIn(int x1, int y1, int x2, int y2) {
  // Columns 4..30 give c1 = 11 / 8 = 1 and c2 = 31 / 8 - 1 = 2: cells 1 and 2, pixels 8..23.
  const int c1 = (x1 + 7) / 8, c2 = (x2 + 1) / 8 - 1;  // cells whose 8 columns lie inside
  const int r1 = (y1 + cell_height_ - 1) / cell_height_, r2 = (y2 + 1) / cell_height_ - 1;
  if (c2 < leftmost_text_) return;  // all text lies right of it
  bool blanked = false;
  for (int r = r1; r <= std::min(r2, rows_ - 1); ++r) {
    // The span is an outer bound: blanking its middle leaves it as it was, with empty cells
    // inside.
    TextSpan& span = text_spans_[r];
    const int from = std::max<int>(c1, span.first),
              to = std::min({c2, kColumns - 1, int(span.last)});
    if (from > to) continue;  // no text there
    blanked = true;
    std::fill(cells_.begin() + r * kColumns + from, cells_.begin() + r * kColumns + to + 1, -1);
    // What is left may hold text on the side that was not blanked.
    if (from == span.first && to == span.last) {
      span = TextSpan{};
    } else if (from == span.first) {
      span.first = int16_t(to + 1);
    } else if (to == span.last) {
      span.last = int16_t(from - 1);
    }
  }
  if (!blanked) return;
  leftmost_text_ = kColumns;
  for (const TextSpan& span : text_spans_)
    leftmost_text_ = std::min<int>(leftmost_text_, span.first);
}

// --- Output ----------------------------------------------------------------------------------

Snapshot Screen::Capture() const {
  Snapshot s;
  s.width = kWidth;
  s.height = height_;
  // Pixels come from the shown page, while the text cells are one set for both pages.
  s.pixels.assign(shown_pixels(), shown_pixels() + size_t(kWidth) * height_);
  s.rows = rows_;
  s.cells.assign(cells_.begin(), cells_.begin() + size_t(kColumns) * rows_);
  return s;
}

Snapshot Screen::LastGraphics() const {
  // While a graphics mode is on, it is the last one; the kept page is of an earlier mode.
  if (mode_ != ScreenMode::Text80x25 || !last_graphics_) return Capture();
  const LeftGraphics& left = *last_graphics_;
  Snapshot s;
  s.width = kWidth;
  s.height = left.height;
  s.pixels.assign(left.pixels.data(), left.pixels.data() + size_t(kWidth) * left.height);
  s.rows = left.rows;
  s.cells = left.cells;
  return s;
}

}  // namespace qel::io
