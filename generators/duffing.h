// Duffing attractor: a periodically forced Duffing oscillator, integrated by explicit Euler steps
// of 0.01, showing its (position, velocity) trace.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct DuffingParams {
  float a = 0, b = 0, c = 0;  // cubic stiffness, damping, forcing frequency
  float x0 = 0, y0 = 0, z0 = 0;
};
struct DuffingPoint {
  float x = 0, y = 0, z = 0;  // position, velocity, phase of the forcing
};

DuffingParams DrawDuffingParams(const Uniform& rnd);
// One Euler step of x' = y, y' = -(a*x^3 + x + b*y) + 10*cos z, z' = c.
DuffingPoint DuffingStep(const DuffingParams& d, DuffingPoint q);
CaptionText DuffingCaption(const DuffingParams& d);

void RunDuffing(Program& p, float Range, const DuffingParams& d);

}  // namespace qel
