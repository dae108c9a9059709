// Ivanov: a kicked rotation. Each step pushes the point along u by rkh*|sin v| (v of the step
// before) and turns it clockwise by one rq-th of a full turn.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct IvanovParams {
  float us0 = 0, vs0 = 0;  // start point
  float rkh = 0;           // kick strength
  float rq = 1;            // the rotation is one rq-th of a full turn
};
struct IvanovRotation {
  float th = 0, s_th = 0, c_th = 0;
};
struct IvanovPoint {
  float u = 0, v = 0;
  float w = 0;  // kick argument: 0 after the start, v after every step
};

IvanovParams DrawIvanovParams(const Uniform& rnd);
IvanovRotation IvanovRotationOf(float rq);
IvanovPoint IvanovStep(const IvanovParams& k, const IvanovRotation& r, IvanovPoint q);
CaptionText IvanovCaption(const IvanovParams& k);

void RunIvanov(Program& p, float Range, const IvanovParams& k);

}  // namespace qel
