/*
 * Draws the oscillator's constants and start point at random, puts them in the caption and then
 * traces the orbit. A pass shows at most one point and then takes five steps, each with its own
 * key poll and FinishPass, which is why the loop is written out here and not left to RunPasses.
 * The constants are drawn once per call, after the reseed, so a restart traces the same orbit
 * again.
 */
#include "generators/duffing.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kPasses = 20000.0f;
constexpr int16_t kSubSteps = 5;

// Maps [0, 1) to [-3.5, 3.5): 0.25 gives -1.75.
float Spread(float r) { return Single(double(r) * 7 - 3.5f); }

// Built into the drawing's loop: as a call, it costs more than its own arithmetic.
[[gnu::always_inline]] inline DuffingPoint StepInLoop(const DuffingParams& d, DuffingPoint q) {
  const float y_old = q.y;
  const double x = q.x;
  // The slopes must be worked out before the three stores below: with x or z stored first, u would
  // mix old and new values and the step would no longer be explicit Euler.
  const float u =
      Single(-(((d.a * x) * x) * x + x + double(d.b) * q.y) + std::cos(double(q.z)) * 10);
  const float v = d.c;
  q.x = Single((double(y_old) * 0.25f) / 25 + q.x);
  q.y = Single((double(u) * 0.25f) / 25 + q.y);
  q.z = Single((double(v) * 0.25f) / 25 + q.z);
  return q;
}
}  // namespace

DuffingParams DrawDuffingParams(const Uniform& rnd) {
  DuffingParams d;
  d.a = rnd();
  d.b = rnd();
  // The start point is drawn before c; another order gives other parameters for the same random
  // sequence.
  d.x0 = Spread(rnd());
  d.y0 = Spread(rnd());
  d.z0 = Spread(rnd());
  d.c = Single(double(rnd()) * 2 - 1);
  return d;
}

DuffingPoint DuffingStep(const DuffingParams& d, DuffingPoint q) { return StepInLoop(d, q); }

CaptionText DuffingCaption(const DuffingParams& d) {
  return CaptionText("Duffing attractor; a =") + NumberText(d.a) + "; b =" + NumberText(d.b) +
         "; c =" + NumberText(d.c) + "; x0=" + NumberText(d.x0) + "; y0=" + NumberText(d.y0) +
         "; z0=" + NumberText(d.z0);
}

void RunDuffing(Program& p, float Range, const DuffingParams& d) {
  p.state.Caption = DuffingCaption(d);  // once: a restart keeps it
  DuffingPoint q;
  int16_t j = 0;
  RunDrawing(
      [&] {
        q = {d.x0, d.y0, d.z0};
      },
      [&] {
        // Pass 101 is the first shown, after 505 steps.
        for (float i = 0; i <= kPasses; i = i + 1.0f) {
          ShowOrEscape(p, q.x, q.y, j, i, kPasses, Range);
          // Every sub-step polls the keyboard; a stop lets the remaining ones run.
          for (int16_t k = 1; k <= kSubSteps; ++k) {
            const io::KeyText key = p.ReadKey();
            q = StepInLoop(d, q);
            switch (FinishPass(p, key)) {
              case PassEnd::kRestart:
                return true;
              case PassEnd::kStop:
                i = kPasses;
                break;
              case PassEnd::kNext:
                break;
            }
          }
        }
        return false;
      });
}

void DuffingAttractor(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunDuffing(p, Range, DrawDuffingParams(ProgramUniform(p)));
}

}  // namespace qel
