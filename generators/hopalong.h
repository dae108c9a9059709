// Hopalong: Martin's square-root map x' = y - sign(x)*sqrt|b*x - c|, y' = a - x, sign(0) = +1,
// kept inside the picture by folding a point that would leave it back onto whole numbers.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct HopalongParams {
  float a = 0, b = 0, c = 0;  // b = sin a, c = cos a
  float x0 = 0, y0 = 0;
};
struct HopalongPoint {
  float x = 0, y = 0;
};

HopalongParams HopalongParamsFrom(float a);
HopalongParams DrawHopalongParams(const Uniform& rnd);
// One step with the fold against Range.
HopalongPoint HopalongStep(const HopalongParams& h, HopalongPoint q, float Range);
// round(v) mod round(range): round to the nearest 32-bit integer, halves to even, remainder with
// the sign of the dividend. Nothing when a rounding overflows or the divisor rounds to 0.
std::optional<float> HopalongFold(float v, float range);
CaptionText HopalongCaption(const HopalongParams& h);

void RunHopalong(Program& p, float Range, const HopalongParams& h);

}  // namespace qel
