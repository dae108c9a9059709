/*
 * Plots an iterated map as a density picture of palette indexes. The constructor runs the map to
 * find its extent and derives the scale and offsets that Grow uses to turn points into pixels.
 * Grow carries on from the last point, so repeated calls build up one picture: hit counts persist
 * between them and choose each pixel's colour.
 */
#include "machine/title_picture.h"

#include <cmath>

#include "machine/fonts.h"
#include "machine/vga_palette.h"

namespace qel::io {
namespace {

constexpr int kTop = 100;  // the attractor's area starts below the title
constexpr const char* kTitle = "The Zelvarine";
constexpr int kTitleScale = 4;

// Density ramp: deep blue through violet and red to yellow and white.
constexpr uint8_t kRamp[] = {kBlue,     kLightBlue, kMagenta, kLightMagenta, kRed,
                             kLightRed, kBrown,     kYellow,  kWhite};
constexpr int kRampSize = sizeof kRamp;

int TextWidth(const char* text, int scale) {
  int n = 0;
  while (text[n]) ++n;
  return n * 8 * scale;
}

}  // namespace

TitlePicture::TitlePicture() {
  // Each coordinate is a sine minus a cosine, so it stays within -2..2 and the first step replaces
  // these starting bounds.
  double x0 = 9, x1 = -9, y0 = 9, y1 = -9;
  for (int i = 0; i < 200000; ++i) {
    Step();
    x0 = x_ < x0 ? x_ : x0;
    x1 = x_ > x1 ? x_ : x1;
    y0 = y_ < y0 ? y_ : y0;
    y1 = y_ > y1 ? y_ : y1;
  }
  const double w = kWidth - 40, h = kHeight - kTop - 12;
  // The tighter of the two fits wins, so the shape keeps its proportions.
  scale_ = w / (x1 - x0) < h / (y1 - y0) ? w / (x1 - x0) : h / (y1 - y0);
  left_ = (kWidth - (x1 - x0) * scale_) / 2 - x0 * scale_;
  top_ = kTop + (kHeight - kTop - (y1 - y0) * scale_) / 2 - y0 * scale_;
}

void TitlePicture::Step() {
  // The new x waits in nx because y's formula needs the old x.
  const double nx = std::sin(a_ * y_) - std::cos(b_ * x_);
  y_ = std::sin(c_ * x_) - std::cos(d_ * y_);
  x_ = nx;
}

void TitlePicture::Grow(int points) {
  for (int i = 0; i < points; ++i) {
    Step();
    const int px = int(left_ + x_ * scale_);
    const int py = int(top_ + y_ * scale_);
    if (px < 0 || px >= kWidth || py < kTop || py >= kHeight) continue;
    uint16_t& hits = hits_[py * kWidth + px];
    // The count stops at its limit, as wrapping to 0 would turn the densest pixels blue again.
    if (hits < 65535) ++hits;
    // Colour by the logarithm of how often the point was hit: white from about 4000 hits.
    int bits = 0;
    for (unsigned n = hits; n > 0; n >>= 1) ++bits;
    // 100 hits take 7 bits, so level 6 * 8 / 12 = 4, red; 4096 hits take 13 bits, level 8, white.
    const int level = (bits - 1) * (kRampSize - 1) / 12;
    pixels_[py * kWidth + px] = kRamp[level < kRampSize ? level : kRampSize - 1];
  }
  DrawText(kTitle, (kWidth - TextWidth(kTitle, kTitleScale)) / 2, 20, kTitleScale, kYellow,
           kDarkGrey);
}

// Text in the 8x16 font, each font pixel a scale x scale block, with a shadow.
void TitlePicture::DrawText(const char* text, int x, int y, int scale, uint8_t colour,
                            uint8_t shadow) {
  // The shadow goes first so that the letters cover it where the two overlap.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? scale / 2 + 1 : 0;
    const uint8_t c = pass == 0 ? shadow : colour;
    for (int i = 0; text[i]; ++i) {
      const auto& glyph = kFont8x16[uint8_t(text[i])];
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col) {
          if (!(glyph[row] & (0x80 >> col))) continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              const int px = x + offset + (i * 8 + col) * scale + dx;
              const int py = y + offset + row * scale + dy;
              if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) pixels_[py * kWidth + px] = c;
            }
        }
    }
  }
}

}  // namespace qel::io
