/*
 * Draws the constant c and walks backwards through z^2 + c, taking one of the two square roots at
 * random in each pass. Inverse iteration draws the orbit towards the Julia set, and the unshown
 * early passes hide the approach. A restart keeps c and the start point but goes on with the
 * random sequence, so the signs chosen differ.
 */
#include "generators/julia.h"

#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kPasses = 50000.0f;
constexpr float kStartX = 0.25f, kStartY = 0.0f;
}  // namespace

JuliaParams DrawJuliaParams(const Uniform& rnd) {
  JuliaParams c;
  c.xc = Single(double(rnd()) * 2 - 1);
  c.yc = Single(double(rnd()) * 2 - 1);
  return c;
}

namespace {

// Built into the drawing's loop: as calls, they cost more than their own arithmetic.
[[gnu::always_inline]] inline JuliaPoint RootInLoop(const JuliaParams& c, JuliaPoint z) {
  const float wx = z.x - c.xc;
  const float wy = z.y - c.yc;
  const double modulus = std::sqrt(double(wx) * wx + double(wy) * wy);
  // Each division uses the root just stored, which is positive where it divides.
  if (wx > 0) {
    // The larger part of the root comes from a sum of two positive terms, which avoids
    // cancellation; the other follows by division. For w = 3 + 4i the modulus is 5, x = 2 and y =
    // 4 / 4 = 1.
    z.x = Single(std::sqrt((modulus + wx) / 2));
    z.y = Single(wy / (double(z.x) * 2));
  } else if (wx < 0) {
    z.y = Single(std::sqrt((modulus - wx) / 2));
    // y takes the sign of wy so that x comes out non-negative: w = -3 - 4i gives y = -2 and x = 1.
    if (wy < 0) z.y = -z.y;
    z.x = Single(wy / (double(z.y) * 2));
  } else {
    z.x = Single(std::sqrt(std::fabs(double(wy)) / 2));
    // When w is 0 both parts are 0, and the test avoids 0 / 0.
    z.y = z.x > 0 ? Single(wy / (double(z.x) * 2)) : 0.0f;
  }
  return z;
}

[[gnu::always_inline]] inline JuliaPoint StepInLoop(const JuliaParams& c, JuliaPoint z,
                                                    bool first_pass, float r) {
  z = RootInLoop(c, z);
  // Added before the sign is chosen, so the shift is negated along with the root.
  if (first_pass) z.x = Single(double(z.x) + 0.5f);
  if (r > 0.5f) {
    z.x = -z.x;
    z.y = -z.y;
  }
  return z;
}

}  // namespace

JuliaPoint JuliaRoot(const JuliaParams& c, JuliaPoint z) { return RootInLoop(c, z); }

JuliaPoint JuliaStep(const JuliaParams& c, JuliaPoint z, bool first_pass, float r) {
  return StepInLoop(c, z, first_pass, r);
}

CaptionText JuliaCaption(const JuliaParams& c) {
  return CaptionText("Julia fractal; xc =") + NumberText(c.xc) + "; yc =" + NumberText(c.yc);
}

void RunJulia(Program& p, float Range, const JuliaParams& c) {
  JuliaPoint z;
  int16_t j = 0;
  RunPasses(
      p, 0.0f, kPasses,
      [&] {
        z = {kStartX, kStartY};
        p.state.Caption.Defer([c] { return JuliaCaption(c); });
      },
      [&](float& i) {
        ShowOrEscape(p, z.x, z.y, j, i, kPasses, Range);
        z = StepInLoop(c, z, i == 0, p.Rnd());
      });
}

void Julia(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunJulia(p, Range, DrawJuliaParams(ProgramUniform(p)));
}

}  // namespace qel
