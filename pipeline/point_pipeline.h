// Every shown point passes here: it is multiplied by the symmetry mode Sym, and each copy is
// played (when music or recording is on) and drawn.
#pragma once

#include <cstdint>

namespace qel {

struct Program;

void PointPipeline(Program& p, float x, float y, int16_t s, float r);
void RotateCopies(Program& p, float x, float y, const int16_t& n, int16_t s);
float PolarAngle(float x, float y);

}  // namespace qel
