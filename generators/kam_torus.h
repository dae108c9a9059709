// KAM Torus: an area-preserving quadratic map (Henon's for F = 1) iterated from a row of start
// points along the diagonal; the tail of each orbit is shown.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct KamParams {
  float a = 0;  // rotation angle, radians
  float F = 0;  // factor on y in the second coordinate
};
struct KamPoint {
  float x = 0, y = 0;
};

KamParams DrawKamParams(const Uniform& rnd);
KamPoint KamStart(float r);  // (r/3, r/3)
// sin a and cos a, the same for every step of a drawing: worked out once as it starts.
struct KamTurn {
  double sin_a = 0, cos_a = 1;
};
KamTurn KamTurnOf(const KamParams& k);
KamPoint KamStep(const KamParams& k, const KamTurn& turn, KamPoint q);
inline KamPoint KamStep(const KamParams& k, KamPoint q) { return KamStep(k, KamTurnOf(k), q); }
CaptionText KamCaption(const KamParams& k);

// The start values r = -1.2, -1.195, ... while r <= 8, each sum rounded to single precision.
inline constexpr float kKamFirstStart = -1.2f, kKamLastStart = 8.0f, kKamStartStep = 0.005f;

void RunKamTorus(Program& p, float Range, const KamParams& k);

}  // namespace qel
