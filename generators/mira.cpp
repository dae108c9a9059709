/*
 * Iterates the map in single precision and shows each point before stepping on from it. Mira
 * reseeds, draws the parameters and hands them to RunMira, which picks the fused or the plain
 * build of one shared loop. A point carries w, worked out from its x, so that a step need not
 * compute F of the old x again. Code that sets x must therefore set w with it, as MiraStart does.
 */
#include "generators/mira.h"

#include "generators/generators.h"
#include "program/number_text.h"
#include "ui/status_lines.h"

namespace qel {

namespace {
constexpr float kPasses = 500000.0f;
}

MiraParams MiraParamsFrom(float a, float b) { return {a, b, Single(2 - double(a) * 2)}; }

MiraParams DrawMiraParams(const Uniform& rnd) {
  // The order of the draws matters: a takes the first number and b the second. A draw of 0.5 gives
  // b = 1.
  const float a = rnd();
  const float b = Single((double(rnd()) * 0.001f - 0.0005f) + 1);
  return MiraParamsFrom(a, b);
}

MiraPoint MiraStart(const MiraParams& m) {
  MiraPoint q{0.0f, 12.0f, 0.0f};
  const double x = q.x;
  // At x = 0 both terms vanish, so w starts at 0 and the first step gives x = 12b.
  q.w = Single(m.a * x + m.c / (x * x + 1) * x * x);
  return q;
}

namespace {

template <bool kFused>
MiraPoint MiraStepWith(const MiraParams& m, MiraPoint q) {
  // The new y needs this x, which the next line overwrites.
  const float x_old = q.x;
  q.x = Single(ProductPlus<kFused>(m.b, q.y, q.w));
  const float t = Single(double(q.x) * q.x);
  q.w = Single(double(m.a) * q.x + (double(m.c) / (double(t) + 1)) * t);
  q.y = Single(double(q.w) - x_old);
  return q;
}

}  // namespace

MiraPoint MiraStep(const MiraParams& m, MiraPoint q) { return MiraStepWith<false>(m, q); }
MiraPoint MiraStepFused(const MiraParams& m, MiraPoint q) { return MiraStepWith<true>(m, q); }

CaptionText MiraCaption(const MiraParams& m, const MiraPoint& start) {
  return CaptionText("Mira fractal; a =") + NumberText(m.a) + "; b =" + NumberText(m.b) +
         "; c =" + NumberText(m.c) + "; x0=" + NumberText(start.x) + "; y0=" + NumberText(start.y);
}

namespace {

// The orbit lives in three scalars rather than a MiraPoint: copied whole, the point went through
// memory in a way that held every step up until the stores before it had finished.
template <bool kFused>
[[gnu::always_inline]] inline void RunMiraWith(Program& p, float Range, const MiraParams& m) {
  float x = 0, y = 0, w = 0;
  // Set once per run: the restart code below does not put it back to 0.
  int16_t j = 0;
  RunPasses(
      p, 0.0f, kPasses,
      [&] {
        RefreshOffsetLine(p);
        const MiraPoint q = MiraStart(m);
        x = q.x, y = q.y, w = q.w;
        p.state.Caption = MiraCaption(m, q);
      },
      [&](float& i) {
        ShowOrEscape(p, x, y, j, i, kPasses, Range);
        const MiraPoint q = MiraStepWith<kFused>(m, {x, y, w});
        x = q.x, y = q.y, w = q.w;
      });
}

#if QEL_FUSED_MULTIPLY_ADD_AT_RUN_TIME
// Uses FMA instructions, so it may run only after CpuFusesMultiplyAdd has said yes.
[[gnu::target("fma")]] void RunMiraFused(Program& p, float Range, const MiraParams& m) {
  RunMiraWith<true>(p, Range, m);
}
#endif

}  // namespace

void RunMira(Program& p, float Range, const MiraParams& m) {
#if QEL_FUSED_MULTIPLY_ADD_AT_RUN_TIME
  if (CpuFusesMultiplyAdd()) return RunMiraFused(p, Range, m);
#endif
  RunMiraWith<kFusedMultiplyAddEverywhere>(p, Range, m);
}

void Mira(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunMira(p, Range, DrawMiraParams(ProgramUniform(p)));
}

}  // namespace qel
