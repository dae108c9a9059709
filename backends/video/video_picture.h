// The screen as a video's picture: each pixel a square block of scale x scale, either as 0RGB words
// in the screen's exact colours or as 4:2:0 Y'CbCr (BT.709, limited range). Only the rows that
// changed since the last picture are painted again, so the picture must be the one painted last.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace qel::io {

class VideoPicture {
 public:
  enum class Form { kRgb, kYuv420 };
  // The picture's planes: one of 32-bit words for kRgb; Y, Cb and Cr for kYuv420.
  struct Planes {
    std::array<uint8_t*, 3> data{};
    std::array<int, 3> bytes_per_line{};
  };

  VideoPicture(Form form, int scale);
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints what the screen shows; false when it shows what it showed in the last picture.
  bool Paint(const Snapshot& shot, const Planes& planes);

 private:
  // The colours of the 16 palette entries and, last, the black beyond the screen.
  static constexpr int kColours = 17;
  static constexpr uint8_t kBeyond = 16;
  // Chroma is kept in 1/256 steps, so a 2x2 average over colours rounds once.
  struct Yuv {
    uint8_t y;
    int cb_256, cr_256;
  };

  void IndexRow(const Snapshot& shot, int video_y, uint8_t* row) const;
  void PaintRowPair(const Snapshot& shot, int video_y, const Planes& planes);

  Form form_;
  int scale_, width_, height_;
  std::array<uint32_t, kColours> rgb_{};
  std::array<Yuv, kColours> yuv_{};
  std::vector<uint8_t> upper_, lower_;  // the colour of each pixel of two video rows
  Snapshot shown_;                      // its width, height and pixels; none before the first
  bool painted_ = false;
};

}  // namespace qel::io
