/*
 * Iterates one quadratic map from a row of start points and plots the tail of each orbit. KamTorus
 * reseeds before it draws the parameters, which then stay fixed for the whole of RunKamTorus. Each
 * pass reads a key, moves the point with KamStep, plots it if it is due, and lets FinishPass
 * decide from the key whether to go on, restart or stop.
 */
#include "generators/kam_torus.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kOrbitSteps = 150.0f;
}

KamParams DrawKamParams(const Uniform& rnd) {
  KamParams k;
  // The order of the two draws matters: swapped, the same random sequence would give other
  // parameters. A draw of 0.5 makes a = 51.
  k.a = Single(double(rnd()) * 100 + 1);
  k.F = Single(double(rnd()) * 0.2f + 0.9f);
  return k;
}

KamPoint KamStart(float r) {
  const float s = Single(double(r) / 3);
  return {s, s};
}

KamTurn KamTurnOf(const KamParams& k) { return {std::sin(double(k.a)), std::cos(double(k.a))}; }

KamPoint KamStep(const KamParams& k, const KamTurn& turn, KamPoint q) {
  const double x = q.x, y = q.y;
  const double sin_a = turn.sin_a, cos_a = turn.cos_a;
  const float x_new = Single(cos_a * x + (x * x - y) * sin_a);
  // Works from the old x, not x_new, so both coordinates turn the same point.
  const float y_new = Single(sin_a * x - (x * x - double(k.F) * y) * cos_a);
  return {x_new, y_new};
}

CaptionText KamCaption(const KamParams& k) {
  return CaptionText("KAM Torus fractal; a =") + NumberText(k.a) + "; F =" + NumberText(k.F);
}

void RunKamTorus(Program& p, float Range, const KamParams& k) {
  const KamTurn turn = KamTurnOf(k);
  int16_t j = 0;
  RunDrawing([&] { p.state.Caption.Defer([k] { return KamCaption(k); }); },
             [&] {
               for (float r = kKamFirstStart; r <= kKamLastStart; r = r + kKamStartStep) {
                 KamPoint q = KamStart(r);
                 for (float i = 0; i <= kOrbitSteps; i = i + 1.0f) {
                   const io::KeyText key = p.ReadKey();
                   q = KamStep(k, turn, q);
                   // The first orbit to leave the picture ends the whole drawing.
                   if (Outside(q.x, q.y, Range)) {
                     // With both counters at their last value, the next increments end both loops,
                     // but FinishPass still runs for this pass.
                     i = kOrbitSteps;
                     r = kKamLastStart;
                   } else {
                     j = NextSymbol(j);
                     if (j == 0) j = 1;
                     // Steps 101 to 150 are shown, at most 50 points an orbit; the symbol advances
                     // on the hidden steps too.
                     if (i > 100) PointPipeline(p, q.x, q.y, j, Range);
                   }
                   switch (FinishPass(p, key)) {
                     case PassEnd::kRestart:
                       return true;
                     case PassEnd::kStop:
                       i = kOrbitSteps;
                       r = kKamLastStart;
                       break;
                     case PassEnd::kNext:
                       break;
                   }
                 }
               }
               return false;
             });
}

void KamTorus(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunKamTorus(p, Range, DrawKamParams(ProgramUniform(p)));
}

}  // namespace qel
