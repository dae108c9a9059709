/*
 * Turns a screen of palette indexes into video pixels by way of two colour tables that the
 * constructor fills once, so painting needs no colour arithmetic beyond averaging chroma. Paint
 * compares the new screen with the copy it kept and picks the pairs of video rows to redo. For
 * each pair, IndexRow spreads screen pixels into a row of table indexes, and PaintRowPair looks
 * those up and writes them to the planes.
 */
#include "backends/video/video_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/vga_palette.h"

namespace qel::io {
namespace {

// BT.709's shares of red and blue in the luma.
constexpr double kRedShare = 0.2126, kBlueShare = 0.0722;

}  // namespace

VideoPicture::VideoPicture(Form form, int scale)
    : form_(form),
      scale_(scale),
      width_(Screen::kWidth * scale),
      height_(Screen::kMaxHeight * scale),
      upper_(size_t(width_)),
      lower_(size_t(width_)) {
  for (int i = 0; i < kColours; ++i) {
    const Rgb c = i < kBeyond ? kVgaPalette[size_t(i)] : Rgb{0, 0, 0};
    rgb_[size_t(i)] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    // Entry kBeyond goes through the same formula as the palette: black gives luma 16 and both
    // chromas 128 * 256, not zeros.
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double luma = kRedShare * r + (1 - kRedShare - kBlueShare) * g + kBlueShare * b;
    // Limited range: luma from 16 to 235, chroma 128 +- 112.
    yuv_[size_t(i)] = {uint8_t(std::lround(16 + 219 * luma)),
                       int(std::lround(256 * (128 + 112 * (b - luma) / (1 - kBlueShare)))),
                       int(std::lround(256 * (128 + 112 * (r - luma) / (1 - kRedShare))))};
  }
}

bool VideoPicture::Paint(const Snapshot& shot, const Planes& planes) {
  // The row comparison below relies on equal sizes, since both screens are then indexed with the
  // same row length. The first picture, or a new size, leaves every row marked as changed.
  const bool same_size = painted_ && shot.width == shown_.width && shot.height == shown_.height;
  // Rows below a shorter screen are black, and stay so while its size does.
  const int rows = std::min(shot.height, Screen::kMaxHeight);
  const size_t columns = size_t(shot.width);
  std::vector<bool> changed(size_t(rows), true);
  bool any_changed = !same_size;
  if (same_size)
    for (int y = 0; y < rows; ++y) {
      changed[size_t(y)] = std::memcmp(&shot.pixels[size_t(y) * columns],
                                       &shown_.pixels[size_t(y) * columns], columns) != 0;
      any_changed = any_changed || changed[size_t(y)];
    }
  if (!any_changed) return false;
  // Takes a video row back to its screen row. At scale 3, video rows 2 and 3 form one pair but
  // show screen rows 0 and 1, so a change in either repaints both.
  const auto shows_change = [&](int video_y) {
    const int y = video_y / scale_;
    return y < rows ? bool(changed[size_t(y)]) : !same_size;
  };
  // In pairs of rows, as 4:2:0 chroma takes them.
  for (int y = 0; y < height_; y += 2)
    if (shows_change(y) || shows_change(y + 1)) PaintRowPair(shot, y, planes);
  shown_.width = shot.width;
  shown_.height = shot.height;
  shown_.pixels = shot.pixels;
  painted_ = true;
  return true;
}

void VideoPicture::IndexRow(const Snapshot& shot, int video_y, uint8_t* row) const {
  const int y = video_y / scale_;
  const int columns = std::min(shot.width, Screen::kWidth);
  std::fill(row, row + width_, kBeyond);
  if (y >= std::min(shot.height, Screen::kMaxHeight)) return;
  const uint8_t* pixels = &shot.pixels[size_t(y) * size_t(shot.width)];
  // The mask keeps the index within the 16 palette entries, so a pixel can't select kBeyond or run
  // past the tables.
  for (int x = 0; x < columns; ++x)
    std::fill(row + x * scale_, row + (x + 1) * scale_, uint8_t(pixels[x] & 15));
}

void VideoPicture::PaintRowPair(const Snapshot& shot, int video_y, const Planes& planes) {
  IndexRow(shot, video_y, upper_.data());
  IndexRow(shot, video_y + 1, lower_.data());
  const auto line = [&](int plane, int y) {
    return planes.data[size_t(plane)] + size_t(y) * size_t(planes.bytes_per_line[size_t(plane)]);
  };
  const std::vector<uint8_t>* pair[2] = {&upper_, &lower_};
  for (int k = 0; k < 2; ++k) {
    const uint8_t* colours = pair[k]->data();
    if (form_ == Form::kRgb) {
      uint32_t* out = reinterpret_cast<uint32_t*>(line(0, video_y + k));
      for (int x = 0; x < width_; ++x) out[x] = rgb_[colours[x]];
    } else {
      uint8_t* out = line(0, video_y + k);
      for (int x = 0; x < width_; ++x) out[x] = yuv_[colours[x]].y;
    }
  }
  if (form_ == Form::kRgb) return;
  // Each chroma sample is the average of its 2x2 pixels: the block's own colour at even scales.
  uint8_t* cb = line(1, video_y / 2);
  uint8_t* cr = line(2, video_y / 2);
  for (int x = 0; x < width_ / 2; ++x) {
    const Yuv& a = yuv_[upper_[2 * x]];
    const Yuv& b = yuv_[upper_[2 * x + 1]];
    const Yuv& c = yuv_[lower_[2 * x]];
    const Yuv& d = yuv_[lower_[2 * x + 1]];
    // The sum holds four samples in 1/256 steps, so the shift by 10 divides by 1024, and 512
    // rounds to nearest. Four pure blues of 61440 give 246272 >> 10 = 240.
    cb[x] = uint8_t((a.cb_256 + b.cb_256 + c.cb_256 + d.cb_256 + 512) >> 10);
    cr[x] = uint8_t((a.cr_256 + b.cr_256 + c.cr_256 + d.cr_256 + 512) >> 10);
  }
}

}  // namespace qel::io
