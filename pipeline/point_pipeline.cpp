#include "pipeline/point_pipeline.h"

#include <array>
#include <cmath>

#include "pipeline/plotter.h"
#include "program/program.h"
#include "music/note_player.h"

namespace qel {

namespace {

constexpr float kFullTurn = 6.283184f;

// One emitted copy: played while music or recording is on (both tested anew for every copy),
// then drawn.
void Emit(Program& p, float u, float v, int16_t s) {
  if (p.observer) p.observer->OnCopy(u, v, s);
  if (p.state.MusicOn == 1 || p.state.MidiOn == 1) PlayPoint(p, u, v, p.state.Scale);
  DrawPoint(p, u, v, s);
}

// A copy whose coordinates are each a factor times x or y.
struct ScaledCopy {
  float u_factor;
  bool u_from_y;
  float v_factor;
  bool v_from_y;
};

struct ScaledMode {
  int16_t sym;
  int count;
  std::array<ScaledCopy, 4> copies;
};

// The mirror and scaling modes, copies in the order they are emitted.
constexpr std::array<ScaledMode, 7> kScaledModes = {{
    {20, 1, {{{-1.0f, false, 1.0f, true}}}},
    {30, 1, {{{1.0f, false, -1.0f, true}}}},
    {40, 1, {{{0.5f, false, 0.5f, true}}}},
    {60, 3, {{{-1.0f, false, -1.0f, true}, {-1.0f, true, -1.0f, false}, {1.0f, true, 1.0f, false}}}},
    {80, 1, {{{1.2f, false, 1.2f, true}}}},
    {90, 2, {{{0.5f, false, 0.5f, true}, {1.2f, false, 1.2f, true}}}},
    {100, 4, {{{0.2f, false, 0.2f, true}, {0.8f, false, 0.8f, true},
               {0.4f, false, 0.4f, true}, {0.6f, false, 0.6f, true}}}},
}};

void EmitScaled(Program& p, const ScaledMode& mode, float x, float y, int16_t s) {
  for (int i = 0; i < mode.count; ++i) {
    const ScaledCopy& c = mode.copies[i];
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
  if (x == 0) return y >= 0 ? 1.570796f : 4.712388f;
  const double angle = std::atan(double(y) / double(x));
  if (x > 0) return static_cast<float>(y >= 0 ? angle : angle + kFullTurn);
  return static_cast<float>(angle + 3.141592f);
}


void PointPipeline(Program& p, float x, float y, int16_t s, float r) {
  if (p.observer) p.observer->OnPoint(x, y, s);
  if (p.state.Sym == 101) {
    Emit(p, -x, -y, s);
    return;
  }
  Emit(p, x, y, s);
  const int16_t sym = p.state.Sym;  // read once, after the point itself
  if (sym >= 2 && sym <= 10) {
    RotateCopies(p, x, y, p.state.Sym, s);
  } else if (sym == 50) {
    EmitCorners(p, x, y, s, r);
  } else if (sym == 70) {
    EmitJittered(p, x, y, s, r);
  } else {
    for (const ScaledMode& mode : kScaledModes) {
      if (mode.sym == sym) EmitScaled(p, mode, x, y, s);
    }
  }
}

}  // namespace qel
