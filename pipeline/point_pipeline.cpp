#include "pipeline/point_pipeline.h"

#include <cmath>

#include "pipeline/plotter.h"
#include "program/angles.h"
#include "program/program.h"
#include "program/symmetry.h"
#include "music/note_player.h"

namespace qel {

namespace {

// One emitted copy: played while music or recording is on (both tested anew for every copy),
// then drawn.
void Emit(Program& p, float u, float v, int16_t s) {
  if (p.observer) p.observer->OnCopy(u, v, s);
  if (p.state.MusicOn == 1 || p.state.MidiOn == 1) PlayPoint(p, u, v, p.state.Scale);
  DrawPoint(p, u, v, s);
}

void EmitScaled(Program& p, const SymmetryMode& mode, float x, float y, int16_t s) {
  for (int i = 0; i < mode.scaled_count; ++i) {
    const ScaledCopy& c = mode.scaled[i];
    Emit(p, c.u_factor * (c.u_from_y ? y : x), c.v_factor * (c.v_from_y ? y : x), s);
  }
}

// Folds the point into the four corners of the square of half-width r.
void EmitCorners(Program& p, float x, float y, int16_t s, float r) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  Emit(p, r - ax, r - ay, s);
  Emit(p, ax - r, ay - r, s);
  Emit(p, r - ay, ax - r, s);
  Emit(p, ay - r, r - ax, s);
}

// A copy shifted by a random amount in [-r/10, r/10) on each axis; draws from the shared source.
void EmitJittered(Program& p, float x, float y, int16_t s, float r) {
  const float shift_x = static_cast<float>(double(p.Rnd()) * r / 5);
  const float shift_y = static_cast<float>(double(p.Rnd()) * r / 5);
  Emit(p, static_cast<float>(double(x) + shift_x - double(r) / 10),
       static_cast<float>(double(y) + shift_y - double(r) / 10), s);
}

// The copies of rotation mode n: the count is fixed here; each step reads n as it is then.
void RotateCopies(Program& p, float x, float y, const int16_t& n, int16_t s) {
  const float rho = static_cast<float>(std::sqrt(double(x) * x + double(y) * y));
  float phi = PolarAngle(x, y);
  const int16_t last = n;
  for (int k = 2; k <= last; ++k) {
    if (n > 0) phi = static_cast<float>(double(phi) + double(kFullTurn) / n);
    if (phi >= kFullTurn) phi = phi - kFullTurn;
    Emit(p, static_cast<float>(std::cos(double(phi)) * rho),
         static_cast<float>(std::sin(double(phi)) * rho), s);
  }
}

}  // namespace

float PolarAngle(float x, float y) {
  if (x == 0) return y >= 0 ? kQuarterTurn : kThreeQuarterTurn;
  const double angle = std::atan(double(y) / double(x));
  if (x > 0) return static_cast<float>(y >= 0 ? angle : angle + kFullTurn);
  return static_cast<float>(angle + kHalfTurn);
}

void PointPipelineInFull(Program& p, float x, float y, int16_t s, float r) {
  if (p.observer) p.observer->OnPoint(x, y, s);
  const SymmetryMode* before = FindSymmetry(p.state.Sym);
  if (before && before->rule == CopyRule::kOpposite) {
    Emit(p, -x, -y, s);
    return;
  }
  Emit(p, x, y, s);
  const SymmetryMode* mode = FindSymmetry(p.state.Sym);  // read once, after the point itself
  if (!mode) return;
  switch (mode->rule) {
    case CopyRule::kRotate:
      RotateCopies(p, x, y, p.state.Sym, s);
      break;
    case CopyRule::kCorners:
      EmitCorners(p, x, y, s, r);
      break;
    case CopyRule::kJitter:
      EmitJittered(p, x, y, s, r);
      break;
    case CopyRule::kScaled:
      EmitScaled(p, *mode, x, y, s);
      break;
    case CopyRule::kPointOnly:
    case CopyRule::kOpposite:  // chosen while the point was emitted: from the next point on
      break;
  }
}

}  // namespace qel
