// Mira: the Gumowski-Mira map x' = b*y + F(x), y' = F(x') - x, F(s) = a*s + 2(1-a)*s^2/(1+s^2).
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct MiraParams {
  float a = 0, b = 0, c = 0;  // c = 2 - 2a
};
// w carries F of the current x from one step to the next.
struct MiraPoint {
  float x = 0, y = 0, w = 0;
};

MiraParams MiraParamsFrom(float a, float b);  // derives c
MiraParams DrawMiraParams(const Uniform& rnd);
MiraPoint MiraStart(const MiraParams& m);  // (0, 12) and its w
MiraPoint MiraStep(const MiraParams& m, MiraPoint q);
// The same step with b*y + w fused (the same results; for the tests).
MiraPoint MiraStepFused(const MiraParams& m, MiraPoint q);
CaptionText MiraCaption(const MiraParams& m, const MiraPoint& start);

// The drawing with given parameters, from its restart point on.
void RunMira(Program& p, float Range, const MiraParams& m);

}  // namespace qel
