// The title picture: a strange attractor grows in the 16 VGA colours under the product title. The
// title program shows it in its window; the web page, which has no title program, shows it itself.
// Kept small: the title program must fit its fixed size.
#pragma once

#include <cstdint>

namespace qel::io {

class TitlePicture {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr unsigned kShow_ms = 4000;  // shown this long, or until a key or a click
  static constexpr unsigned kGrow_ms = 2200;  // the picture fills in over this time, then stays
  static constexpr int kPointsPerFrame = 60000;

  // Fits the attractor into the area below the title.
  TitlePicture();
  // Adds points of the attractor and draws the title over them.
  void Grow(int points);
  // Colour indexes, rows top-down.
  const uint8_t* pixels() const { return pixels_; }

 private:
  void Step();
  void DrawText(const char* text, int x, int y, int scale, uint8_t colour, uint8_t shadow);

  // A Peter de Jong map: x' = sin(a y) - cos(b x), y' = sin(c x) - cos(d y).
  double a_ = 1.4, b_ = -2.3, c_ = 2.4, d_ = -2.1;
  double x_ = 0.1, y_ = 0.1;
  double scale_ = 1, left_ = 0, top_ = 0;
  uint8_t pixels_[kWidth * kHeight] = {};
  uint16_t hits_[kWidth * kHeight] = {};
};

}  // namespace qel::io
