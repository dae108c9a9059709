// Every shown point passes here: it is multiplied by the symmetry mode Sym, and each copy is
// played (when music or recording is on) and drawn.
#pragma once

#include <cstdint>

namespace qel {

struct Program;

void PointPipeline(Program& p, float x, float y, int16_t s, float r);
float PolarAngle(float x, float y);

}  // namespace qel
