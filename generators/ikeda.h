// Ikeda attractor: z' = p + c2*z*exp(i*t), t = c1 - c3/(1 + |z|^2), the map of a ring laser
// cavity; shown shifted one unit to the left.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct IkedaParams {
  float c1 = 0, c2 = 0, c3 = 0;  // phase, dissipation, nonlinear phase
};
struct IkedaPoint {
  float x = 0, y = 0;
};

inline constexpr float kIkedaX0 = 0.1f, kIkedaY0 = 0.1f;

IkedaParams DrawIkedaParams(const Uniform& rnd);
IkedaPoint IkedaStep(const IkedaParams& k, IkedaPoint q);
IkedaPoint IkedaShown(IkedaPoint q);  // the orbit point as shown: x*s + ox, y*s + oy
CaptionText IkedaCaption(const IkedaParams& k);

void RunIkeda(Program& p, float Range, const IkedaParams& k);

}  // namespace qel
