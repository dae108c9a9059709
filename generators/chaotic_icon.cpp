/*
 * Draws a chaotic icon by iterating one point through a map of the plane. Three parameters are
 * drawn at random from a fresh seed and put in the caption; the other three are fixed at each
 * start of the run. Each pass shows the current point, once past the untested ones, and then steps
 * it.
 */
#include "generators/chaotic_icon.h"

#include <algorithm>
#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kPasses = 30000.0f;
constexpr float kUntestedPasses = 10.0f;  // no escape test and no symbol advance up to here

}  // namespace

// Multiplications by z needed to reach z^(n-1): n = 5 gives 3 rounds, while n = 0 to 2 all clamp
// to 0.
int16_t IconPowerRounds(float n) {
  const int32_t m = RoundHalfEven(double(n) - 2).value_or(0);
  return static_cast<int16_t>(std::clamp<int32_t>(m, 0, 32767));
}

// The order of the draws matters: swapping them gives another icon for the same seed. Three draws
// of 0.5 give n = 5, gamma = 1.15 and omega = 0.
IconParams DrawIconParams(const Uniform& rnd) {
  IconParams c;
  c.n = Single(std::floor(double(rnd()) * 10));
  c.gamma = Single(double(rnd()) * 0.5f + 0.9f);
  c.omega = Single(double(rnd()) - 0.5f);
  return c;
}

namespace {

// Built into the drawing's loop: as a call, the step cost more than its own arithmetic.
[[gnu::always_inline]] inline IconPoint StepInLoop(const IconParams& c, int16_t rounds,
                                                   IconPoint q) {
  const double x = q.x, y = q.y;
  const float zz = Single(x * x + y * y);
  // zr + i*zi becomes z^(n-1), or z itself for n <= 2.
  float zr = q.x, zi = q.y;
  for (int16_t k = 1; k <= rounds; ++k) {
    // Kept aside because the next line still needs the old zr.
    const float zr_new = Single(double(zr) * x - double(zi) * y);
    zi = Single(double(zi) * x + double(zr) * y);
    zr = zr_new;
  }
  // The real part of z^(n-1) times z, so the imaginary part is never computed.
  const float zn = Single(x * zr - y * zi);
  const float pp = Single((double(c.alpha) * zz + c.lambda) + double(c.beta) * zn);
  const float x_new = Single(double(pp) * x + (double(c.gamma) * zr - double(c.omega) * y));
  const float y_new = Single((double(pp) * y - double(c.gamma) * zi) + double(c.omega) * x);
  return {x_new, y_new};
}

}  // namespace

IconPoint IconStep(const IconParams& c, int16_t rounds, IconPoint q) {
  return StepInLoop(c, rounds, q);
}

CaptionText IconCaption(const IconParams& c) {
  return CaptionText("Chaotic Icon; n =") + NumberText(c.n) + "; gamma =" + NumberText(c.gamma) +
         "; omega =" + NumberText(c.omega) + "; x0=" + NumberText(kIconX0) +
         "; y0=" + NumberText(kIconY0);
}

void RunChaoticIcon(Program& p, float Range, const IconParams& drawn) {
  p.state.Caption = IconCaption(drawn);  // once: a restart keeps it
  IconParams c = drawn;
  const int16_t rounds = IconPowerRounds(c.n);
  IconPoint q;
  int16_t j = 0;
  RunPasses(
      p, 1.0f, kPasses,
      [&] {
        q = {kIconX0, kIconY0};
        c.lambda = -1.8f;
        c.alpha = 2.0f;
        c.beta = 0.0f;
      },
      [&](float& i) {
        if (i > kUntestedPasses) ShowOrEscape(p, q.x, q.y, j, i, kPasses, Range);
        q = StepInLoop(c, rounds, q);
      });
}

void ChaoticIcon(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunChaoticIcon(p, Range, DrawIconParams(ProgramUniform(p)));
}

}  // namespace qel
