// Julia: the Julia set of z^2 + c by inverse iteration, z <- +-sqrt(z - c) with the sign chosen at
// random.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct JuliaParams {
  float xc = 0, yc = 0;  // c = xc + i*yc
};
struct JuliaPoint {
  float x = 0, y = 0;
};

JuliaParams DrawJuliaParams(const Uniform& rnd);
// The principal square root of z - c, by the sign of its real part.
JuliaPoint JuliaRoot(const JuliaParams& c, JuliaPoint z);
// One step: the root, 0.5 added to its real part on the first pass, and the other root when the
// uniform number r is above 0.5.
JuliaPoint JuliaStep(const JuliaParams& c, JuliaPoint z, bool first_pass, float r);
CaptionText JuliaCaption(const JuliaParams& c);

void RunJulia(Program& p, float Range, const JuliaParams& c);

}  // namespace qel
