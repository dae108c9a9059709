/*
 * Alternates a sideways kick with a fixed rotation. RunIvanov works out the sine and cosine of the
 * turn at the restart point, and each pass then shows the point and steps it with them.
 */
#include "generators/ivanov.h"

#include <cmath>

#include "generators/generators.h"
#include "program/angles.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr float kPasses = 30000.0f;
}  // namespace

IvanovParams DrawIvanovParams(const Uniform& rnd) {
  IvanovParams k;
  k.us0 = Single(double(rnd()) * 8 + 4);
  k.vs0 = Single(double(rnd()) * 4 + 2);
  k.rkh = rnd();
  // From 4.5 to 13.5, which makes the turn per step between 80 and about 27 degrees.
  k.rq = Single(double(rnd()) * 9 + 4.5f);
  return k;
}

IvanovRotation IvanovRotationOf(float rq) {
  IvanovRotation r;
  r.th = Single(double(kFullTurn) / rq);
  r.s_th = Single(std::sin(double(r.th)));
  r.c_th = Single(std::cos(double(r.th)));
  return r;
}

IvanovPoint IvanovStep(const IvanovParams& k, const IvanovRotation& r, IvanovPoint q) {
  const float a = Single(std::fabs(std::sin(double(q.w))) * k.rkh + q.u);
  const float u_new = Single(double(a) * r.c_th + double(q.v) * r.s_th);
  // Must read the old v, so v is replaced only afterwards. With rq = 4 the kicked point (1, 0)
  // turns to (0, -1).
  q.w = Single(double(-a) * r.s_th + double(q.v) * r.c_th);
  q.u = u_new;
  q.v = q.w;
  return q;
}

CaptionText IvanovCaption(const IvanovParams& k) {
  return CaptionText("Ivanov fractal; us0 =") + NumberText(k.us0) + "; vs0 =" + NumberText(k.vs0) +
         "; rkh =" + NumberText(k.rkh) + "; rq =" + NumberText(k.rq);
}

void RunIvanov(Program& p, float Range, const IvanovParams& k) {
  p.state.Caption = IvanovCaption(k);  // once: a restart keeps it
  IvanovRotation rotation;
  IvanovPoint q;
  int16_t j = 0;
  RunPasses(
      p, 1.0f, kPasses,
      [&] {
        // With w = 0 the first step has no kick and is a pure rotation.
        q = {k.us0, k.vs0, 0.0f};
        rotation = IvanovRotationOf(k.rq);
      },
      [&](float& i) {
        // Passes count from 1 here, so the first point shown is that of pass 101, after 100 steps.
        ShowOrEscape(p, q.u, q.v, j, i, kPasses, Range);
        q = IvanovStep(k, rotation, q);
      });
}

void Ivanov(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  RunIvanov(p, Range, DrawIvanovParams(ProgramUniform(p)));
}

}  // namespace qel
