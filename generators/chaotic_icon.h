// Chaotic Icon: the symmetric icon map
// z' = (lambda + alpha*|z|^2 + beta*Re(z^n) + i*omega)*z + gamma*conj(z)^(n-1), n-fold symmetric.
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct IconParams {
  float n = 0;  // degree of symmetry, a whole number 0..9
  float gamma = 0, omega = 0;
  float lambda = -1.8f, alpha = 2.0f, beta = 0.0f;  // fixed, set again at the restart point
};
struct IconPoint {
  float x = 0, y = 0;
};

inline constexpr float kIconX0 = 0.01f, kIconY0 = 0.003f;

IconParams DrawIconParams(const Uniform& rnd);
// m = n - 2 as a 16-bit integer, the rounds of z^(n-1) in a step; n is a whole number 0..9,
// anything else is only kept defined. The same for every step of a drawing: worked out once.
int16_t IconPowerRounds(float n);
IconPoint IconStep(const IconParams& c, int16_t rounds, IconPoint q);
inline IconPoint IconStep(const IconParams& c, IconPoint q) {
  return IconStep(c, IconPowerRounds(c.n), q);
}
CaptionText IconCaption(const IconParams& c);

void RunChaoticIcon(Program& p, float Range, const IconParams& drawn);

}  // namespace qel
