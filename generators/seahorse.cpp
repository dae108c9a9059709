/*
 * Plots short orbits started from a grid of points, under a map whose drift grows with time.
 * Seahorse reseeds before drawing the parameters, and RunSeahorse runs three nested loops over
 * row, column and time with them. Each pass reads a key, tests and perhaps plots the current
 * point, steps it, and then lets FinishPass act on the key.
 */
#include "generators/seahorse.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"
#include "ui/status_lines.h"

namespace qel {

namespace {
constexpr float kC1 = 0.9f, kC2 = 0.8f, kC3 = 0.7f, kC4 = 0.6f;
constexpr float kShift = 2.0f;

// The row and restart advances of the symbol index skip 0.
int16_t NextRowSymbol(int16_t j) {
  j = NextSymbol(j);
  return j == 0 ? int16_t{1} : j;
}

// Built into the drawing's loop: as calls, they cost more than their own arithmetic.
[[gnu::always_inline]] inline float RippleInLoop(float s) {
  return Single(std::sin(std::sin(double(s) * 3) + s));
}
[[gnu::always_inline]] inline SeahorsePoint StepInLoop(const SeahorseParams& h, float L,
                                                       SeahorsePoint q, float t) {
  // Both old coordinates are saved first: the second assignment needs x as it was before the first
  // one overwrote it.
  const float x_old = q.x, y_old = q.y;
  const double drift = double(h.ee) * t;
  q.x =
      Single(drift + (double(kC1) * x_old - double(L) * RippleInLoop(Single(double(kC3) * y_old))));
  q.y =
      Single(drift + (double(kC2) * y_old - double(L) * RippleInLoop(Single(double(kC4) * x_old))));
  return q;
}
}  // namespace

float Ripple(float s) { return RippleInLoop(s); }

SeahorseParams DrawSeahorseParams(const Uniform& rnd) {
  SeahorseParams h;
  h.Lambda = Single(double(rnd()) + 0.2f);
  h.ee = Single(double(rnd()) * 0.2f);
  return h;
}

SeahorsePoint SeahorseStep(const SeahorseParams& h, float L, SeahorsePoint q, float t) {
  return StepInLoop(h, L, q, t);
}

CaptionText SeahorseCaption(const SeahorseParams& h) {
  return CaptionText("Seahorse fractal; Lambda =") + NumberText(h.Lambda) + "; ee =" + NumberText(h.ee);
}

void RunSeahorse(Program& p, float Range, const SeahorseParams& h) {
  // Declared outside both lambdas, so the setup and the loops advance one and the same symbol
  // index.
  int16_t j = 0;
  RunDrawing(
      [&] {
        j = NextSymbol(j);
        p.state.Caption.Defer([h] { return SeahorseCaption(h); });
        if (j == 0) j = 1;
      },
      [&] {
        for (float u = kSeahorseRowFirst; u <= kSeahorseRowLast; u = u + kSeahorseRowStep) {
          j = NextRowSymbol(j);
          for (float v = kSeahorseColumnFirst; v <= kSeahorseColumnLast;
               v = v + kSeahorseColumnStep) {
            SeahorsePoint q{u, v};
            const float L = h.Lambda;
            for (float t = kSeahorseTimeFirst; t <= kSeahorseTimeLast; t = t + kSeahorseTimeStep) {
              // Only this shifted copy is tested and plotted, while q goes unshifted into the next
              // step. The start (-1, -1) is tested as (-3, -3).
              const float Y = q.y - kShift;
              const float X = q.x - kShift;
              const io::KeyText key = p.ReadKey();
              // An escaped point ends all three loops after this step.
              if (Outside(X, Y, Range)) {
                // Each counter at its last value fails its loop test after one more increment: u =
                // 1 becomes 1.5.
                t = kSeahorseTimeLast;
                u = kSeahorseRowLast;
                v = kSeahorseColumnLast;
              } else if (t != kSeahorseTimeFirst) {
                // The start point, at t = 1, is not shown, so an orbit gives at most 58 points, t
                // = 1.5 to 30. Unlike the row advance, this one does not skip 0.
                j = NextSymbol(j);
                PointPipeline(p, X, Y, j, Range);
              }
              // Stepping comes after plotting, so the point shown at t = 1.5 is the result of the
              // step taken with t = 1.
              q = StepInLoop(h, L, q, t);
              switch (FinishPass(p, key)) {
                case PassEnd::kRestart:
                  return true;
                case PassEnd::kStop:
                  t = kSeahorseTimeLast;
                  u = kSeahorseRowLast;
                  v = kSeahorseColumnLast;
                  break;
                case PassEnd::kNext:
                  break;
              }
            }
          }
        }
        return false;
      });
}

void Seahorse(Program& p, float Range) {
  ClearRequests(p);
  RefreshOffsetLine(p);  // once per call, not on a restart
  p.Reseed();
  RunSeahorse(p, Range, DrawSeahorseParams(ProgramUniform(p)));
}

}  // namespace qel
