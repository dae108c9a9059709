#include "generators/chebyshchev.h"

#include <algorithm>
#include <cmath>

#include "generators/generators.h"
#include "program/number_text.h"

namespace qel {

namespace {
constexpr int16_t kMaxCount = 26;

// Nearest integer, halves to even, kept to [low, high] (a uniform draw in [0, 1) always is).
int16_t RoundedInto(double v, int16_t low, int16_t high) {
  // A value that cannot be rounded becomes low. As halves go to the even neighbour, a draw of 0.25
  // for the degree gives 3.5 and so 4, while 0.75 gives 8.5 and so 8.
  const int32_t n = RoundHalfEven(v).value_or(low);
  return static_cast<int16_t>(std::clamp<int32_t>(n, low, high));
}

// The negated <= makes a NaN coordinate count as outside, so it is replaced instead of staying in
// the swarm.
bool OutsideLimit(float v, float limit) { return !(std::fabs(v) <= limit); }

// Built into the drawing's loop, with the polynomial: as calls, they cost more than their own
// arithmetic. T1 is s, T2 and T3 have their own forms, and from T4 on each is made of the two
// before it, all the recurrence keeps.
[[gnu::always_inline]] inline float PolynomialInLoop(int16_t degree, float s) {
  const double x = s;
  const int16_t d = std::clamp<int16_t>(degree, 1, kChebyshevMaxDegree);
  if (d == 1) return s;
  float before = Single((x * x) * 2 - 1);
  if (d == 2) return before;
  float now = Single(((x * x) * x) * 4 - x * 3);
  for (int n = 4; n <= d; ++n) {
    const float next = Single((x * now) * 2 - before);
    before = now;
    now = next;
  }
  return now;
}

[[gnu::always_inline]] inline ChebyshchevPoint StepInLoop(int16_t degree, float h,
                                                          ChebyshchevPoint q) {
  // Both old coordinates are kept because q.x is overwritten first, and the new y must come from
  // the old x.
  const float x_old = q.x, y_old = q.y;
  q.x = Single(x_old - std::sin(double(PolynomialInLoop(degree, y_old))) * h);
  q.y = Single(std::sin(double(PolynomialInLoop(degree, x_old))) * h + y_old);
  return q;
}

}  // namespace

float ChebyshevT(int16_t degree, float s) { return PolynomialInLoop(degree, s); }

float RandomSymmetric(const Uniform& rnd, float h) { return Single((double(rnd()) * h) * 2 - h); }

ChebyshchevSetup DrawChebyshchevSetup(const Uniform& rnd, float Range) {
  ChebyshchevSetup c;
  c.degree = RoundedInto(double(rnd()) * 10 + 1, 1, kChebyshevMaxDegree);
  c.limit = Range;
  c.h = Single(double(rnd()) * 0.2f);
  c.count = RoundedInto(double(rnd()) * 25 + 1, 1, kMaxCount);
  // One slot more than count, as the points are indexed from 1 and slot 0 is not used.
  c.xx.assign(c.count + 1, 0.0f);
  c.yy.assign(c.count + 1, 0.0f);
  for (int16_t j = 1; j <= c.count; ++j) {
    c.xx[j] = RandomSymmetric(rnd, c.limit);
    c.yy[j] = RandomSymmetric(rnd, c.limit);
  }
  return c;
}

ChebyshchevPoint ChebyshchevStep(int16_t degree, float h, ChebyshchevPoint q) {
  return StepInLoop(degree, h, q);
}

CaptionText ChebyshchevCaption(const ChebyshchevSetup& c) {
  CaptionText caption = CaptionText(" Chebyshchev fractal; degree =") +
                        NumberText(int32_t{c.degree}) + "; h =" + NumberText(c.h) +
                        "; N% =" + NumberText(int32_t{c.count}) + "; limit =" +
                        NumberText(c.limit) + "; xx(j),yy(j) =";
  for (int16_t j = 1; j <= c.count; ++j) {
    caption += NumberText(c.xx[j]);
    caption += ",";
    caption += NumberText(c.yy[j]);
    caption += ";";
  }
  return caption;
}

int16_t SymbolFromColour(int colour) {
  // The remainder takes the sign of the dividend, so a colour of -5 gives -4, which the next line
  // moves up to 12.
  const int k = (colour + 1) % 16;
  return static_cast<int16_t>(k < 0 ? k + 16 : k);
}

void RunChebyshchev(Program& p, const Uniform& rnd, const ChebyshchevSetup& c) {
  p.state.Caption = ChebyshchevCaption(c);
  const int16_t count = c.count;
  const float limit = c.limit;
  // The swarm and its previous values, for this drawing only.
  std::vector<float> X(count + 1), Y(count + 1), Xo(count + 1), Yo(count + 1);
  RunDrawing(
      [&] {
        for (int16_t j = 1; j <= count; ++j) {
          X[j] = c.xx[j];
          Y[j] = c.yy[j];
        }
      },
      [&] {
        for (int32_t n = 1; n <= kChebyshchevSweeps; ++n) {
          for (int16_t j = 1; j <= count; ++j) {
            const io::KeyText key = p.ReadKey();
            Xo[j] = X[j];
            Yo[j] = Y[j];
            const ChebyshchevPoint next = StepInLoop(c.degree, c.h, {Xo[j], Yo[j]});
            X[j] = next.x;
            Y[j] = next.y;
            const int16_t k = SymbolFromColour(p.screen().ReadPixel(X[j], Y[j]));
            // Every iterate is shown, even outside the window; then each coordinate that left
            // the window is put back at random on its own.
            PointPipeline(p, X[j], Y[j], k, limit);
            if (OutsideLimit(X[j], limit)) X[j] = RandomSymmetric(rnd, limit);
            if (OutsideLimit(Y[j], limit)) Y[j] = RandomSymmetric(rnd, limit);
            switch (FinishPass(p, key)) {
              case PassEnd::kRestart:
                return true;
              case PassEnd::kStop:
                n = kChebyshchevSweeps;
                j = count;
                break;
              case PassEnd::kNext:
                break;
            }
          }
        }
        return false;
      });
}

void Chebyshchev(Program& p, float Range) {
  ClearRequests(p);
  p.Reseed();
  const Uniform rnd = ProgramUniform(p);
  RunChebyshchev(p, rnd, DrawChebyshchevSetup(rnd, Range));
}

}  // namespace qel
