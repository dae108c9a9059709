/*
 * Iterates a rotate-and-shrink map whose angle depends on the distance from the origin, and shows
 * the orbit shifted. RunIkeda keeps two points: q, the orbit itself, and shown, its display copy,
 * which is renewed after each step and is never fed back into the map.
 */
#include "generators/ikeda.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kPasses = 150000.0f;
constexpr float kForcing = 1.0f;                                   // p, added to the new real part
constexpr float kScale = 1.0f, kOffsetX = -1.0f, kOffsetY = 0.0f;  // display s, ox, oy
}  // namespace

IkedaParams DrawIkedaParams(const Uniform& rnd) {
  IkedaParams k;
  k.c1 = rnd();
  // c2 lies between 0.9 and about 1, so the turn also shrinks the point: a draw of 0.5 gives 0.95.
  k.c2 = Single(double(rnd()) / 10 + 0.9f);
  k.c3 = Single(double(rnd()) * 28);
  return k;
}

IkedaPoint IkedaStep(const IkedaParams& k, IkedaPoint q) {
  const double x = q.x, y = q.y;
  // The divisor is at least 1, so the division cannot fail at the origin; at the start point it is
  // 1.02.
  const float t = Single(k.c1 - k.c3 / ((x * x + 1) + y * y));
  const float s_t = Single(std::sin(double(t)));
  const float c_t = Single(std::cos(double(t)));
  const float x_new = Single((x * c_t - y * s_t) * k.c2 + kForcing);
  // x and y still hold the old point here, so both new coordinates come from the same one.
  q.y = Single((x * s_t + y * c_t) * k.c2);
  q.x = x_new;
  return q;
}

IkedaPoint IkedaShown(IkedaPoint q) {
  return {Single(double(q.x) * kScale + kOffsetX), Single(double(q.y) * kScale + kOffsetY)};
}

CaptionText IkedaCaption(const IkedaParams& k) {
  return CaptionText("Ikeda attractor; c1 =") + NumberText(k.c1) + "; c2 =" + NumberText(k.c2) +
         "; c3 =" + NumberText(k.c3) + "; x0=" + NumberText(kIkedaX0) +
         "; y0=" + NumberText(kIkedaY0);
}

void RunIkeda(Program& p, float Range, const IkedaParams& k) {
  p.state.Caption = IkedaCaption(k);  // once: a restart keeps it
  IkedaPoint q, shown;
  int16_t j = 0;
  RunPasses(
      p, 0.0f, kPasses,
      [&] {
        q = {kIkedaX0, kIkedaY0};
        shown = IkedaShown(q);
      },
      [&](float& i) {
        // The escape test sees the shifted point, so with Range 3 the orbit's own x may run from
        // -2 to 4.
        ShowOrEscape(p, shown.x, shown.y, j, i, kPasses, Range);
        q = IkedaStep(k, q);
        shown = IkedaShown(q);
      });
}

void IkedaAttractor(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunIkeda(p, Range, DrawIkedaParams(ProgramUniform(p)));
}

}  // namespace qel
