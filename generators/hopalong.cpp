/*
 * Draws one number a, derives b and c from it and iterates the map from the origin through the
 * shared pass loop. A step that would leave the picture is folded back inside, so the orbit does
 * not end by escaping, and a drawing runs to its pass limit unless a key ends it.
 */
#include "generators/hopalong.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"
#include "ui/status_lines.h"

namespace qel {

namespace {
constexpr float kPasses = 20000.0f;
}

HopalongParams HopalongParamsFrom(float a) {
  HopalongParams h;
  h.a = a;
  h.b = Single(std::sin(double(a)));
  h.c = Single(std::cos(double(a)));
  return h;
}

HopalongParams DrawHopalongParams(const Uniform& rnd) {
  // a lies in [-3, 3); a draw of 0.75 gives 1.5.
  return HopalongParamsFrom(Single(double(rnd()) * 6 - 3));
}

std::optional<float> HopalongFold(float v, float range) {
  const std::optional<int32_t> dividend = RoundHalfEven(v);
  const std::optional<int32_t> divisor = RoundHalfEven(range);
  if (!dividend || !divisor || *divisor == 0) return std::nullopt;
  // With range 5, 5.7 rounds to 6 and gives 1, while -5.5 rounds to -6 and gives -1. The 64-bit
  // operands keep the smallest 32-bit integer modulo -1 from overflowing.
  return static_cast<float>(int64_t{*dividend} % int64_t{*divisor});
}

namespace {

// Built into the drawing's loop: as a call, it costs more than its own arithmetic.
[[gnu::always_inline]] inline HopalongPoint StepInLoop(const HopalongParams& h, HopalongPoint q,
                                                       float Range) {
  const int16_t s = q.x < 0 ? -1 : 1;
  const float x_new = Single(q.y - s * std::sqrt(std::fabs(double(h.b) * q.x - h.c)));
  const float y_new = Single(double(h.a) - q.x);
  // The negated test in Outside also sends a NaN on to the fold, which then keeps the old
  // coordinate. With Range 5, (5.7, 1.2) becomes (1, 1): the coordinate that stayed inside is
  // rounded too.
  if (!Outside(x_new, y_new, Range)) return {x_new, y_new};
  // Both coordinates fold when either leaves. A fold that cannot be computed leaves that
  // coordinate where it was.
  HopalongPoint folded = q;
  if (const auto x = HopalongFold(x_new, Range)) folded.x = *x;
  if (const auto y = HopalongFold(y_new, Range)) folded.y = *y;
  return folded;
}

}  // namespace

HopalongPoint HopalongStep(const HopalongParams& h, HopalongPoint q, float Range) {
  return StepInLoop(h, q, Range);
}

CaptionText HopalongCaption(const HopalongParams& h) {
  return CaptionText("Hopalong fractal; a =") + NumberText(h.a) + "; b =" + NumberText(h.b) +
         "; c =" + NumberText(h.c) + "; x0=" + NumberText(h.x0) + "; y0=" + NumberText(h.y0);
}

void RunHopalong(Program& p, float Range, const HopalongParams& h) {
  HopalongPoint q;
  int16_t j = 0;
  RunPasses(
      p, 0.0f, kPasses,
      [&] {
        q = {h.x0, h.y0};
        // The function holds its own copy of h, so it does not depend on the caller's object when
        // the text is made.
        p.state.Caption.Defer([h] { return HopalongCaption(h); });
      },
      [&](float& i) {
        ShowOrEscape(p, q.x, q.y, j, i, kPasses, Range);
        q = StepInLoop(h, q, Range);
      });
}

void Hopalong(Program& p, float Range) {
  ClearRequests(p);
  RefreshOffsetLine(p);  // once per call, not on a restart
  p.Reseed();
  RunHopalong(p, Range, DrawHopalongParams(ProgramUniform(p)));
}

}  // namespace qel
