// The floor: each generator's map as a plain loop of floats, with nothing of the program in it
// (no double evaluation, no pinned roundings, no keyboard, no drawing). An orbit that leaves its
// square starts again. Each returns a value made of every step, so no step can be left out.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "generators/generators.h"

namespace qel::bench {

inline bool Away(float x, float y, float range) {
  return !(std::fabs(x) <= range && std::fabs(y) <= range);
}

inline float BareMira(long steps) {
  const float a = 0.1f, b = 0.9995f, c = 2 - 2 * a;
  float x = 0, y = 12, w = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    x = b * y + w;
    const float t = x * x;
    w = a * x + c / (t + 1) * t;
    y = w - x_old;
    if (Away(x, y, 22)) x = 0, y = 12, w = 0;
    sum += x;
  }
  return sum;
}

inline float BareKam(long steps) {
  const float sin_a = std::sin(1.3f), cos_a = std::cos(1.3f), f = 1.0f;
  float x = 0.5f, y = 0.5f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_new = cos_a * x + (x * x - y) * sin_a;
    y = sin_a * x - (x * x - f * y) * cos_a;
    x = x_new;
    if (Away(x, y, 1)) x = 0.5f, y = 0.5f;
    sum += x;
  }
  return sum;
}

inline float BareHopalong(long steps) {
  const float a = -1.7f, b = std::sin(a), c = std::cos(a);
  float x = 0, y = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_new = y - (x < 0 ? -1.0f : 1.0f) * std::sqrt(std::fabs(b * x - c));
    y = a - x;
    x = x_new;
    if (Away(x, y, 5)) {
      x = std::fmod(std::nearbyint(x), 5.0f);
      y = std::fmod(std::nearbyint(y), 5.0f);
    }
    sum += x;
  }
  return sum;
}

inline float BareSeahorse(long steps) {
  const float lambda = 0.5f, ee = 0.1f;
  auto ripple = [](float s) { return std::sin(std::sin(s * 3) + s); };
  float x = 0.5f, y = 0.5f, t = 1, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    x = ee * t + (0.9f * x - lambda * ripple(0.7f * y));
    y = ee * t + (0.8f * y - lambda * ripple(0.6f * x_old));
    t = t < 30 ? t + 0.5f : 1;
    if (Away(x - 2, y - 2, 6)) x = 0.5f, y = 0.5f, t = 1;
    sum += x;
  }
  return sum;
}

inline float ChebyshevPolynomial(int degree, float s) {
  float before = 1, now = s;
  for (int n = 2; n <= degree; ++n) {
    const float next = 2 * s * now - before;
    before = now;
    now = next;
  }
  return now;
}

inline float BareChebyshchev(long steps) {
  const int degree = 5;
  const float h = 0.1f;
  float x = 0.3f, y = -0.4f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    x = x - std::sin(ChebyshevPolynomial(degree, y)) * h;
    y = std::sin(ChebyshevPolynomial(degree, x_old)) * h + y;
    if (Away(x, y, 2)) x = 0.3f, y = -0.4f;
    sum += x;
  }
  return sum;
}

inline float BareIkeda(long steps) {
  const float c1 = 0.4f, c2 = 0.9f, c3 = 6.0f;
  float x = 0.1f, y = 0.1f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float t = c1 - c3 / (x * x + 1 + y * y);
    const float s_t = std::sin(t), c_t = std::cos(t);
    const float x_new = (x * c_t - y * s_t) * c2 + 1;
    y = (x * s_t + y * c_t) * c2;
    x = x_new;
    if (Away(x - 1, y, 3)) x = 0.1f, y = 0.1f;
    sum += x;
  }
  return sum;
}

// The random choice of root comes from a small linear congruential source.
inline float BareJulia(long steps) {
  const float xc = 0.3f, yc = -0.2f;
  float x = 0.25f, y = 0, sum = 0;
  uint32_t seed = 1;
  for (long i = 0; i < steps; ++i) {
    const float wx = x - xc, wy = y - yc;
    const float modulus = std::sqrt(wx * wx + wy * wy);
    if (wx > 0) {
      x = std::sqrt((modulus + wx) / 2);
      y = wy / (x * 2);
    } else {
      y = std::copysign(std::sqrt((modulus - wx) / 2), wy);
      x = y != 0 ? wy / (y * 2) : 0;
    }
    seed = seed * 1664525u + 1013904223u;
    if (seed & 0x80000000u) x = -x, y = -y;
    sum += x;
  }
  return sum;
}

inline float BareIvanov(long steps) {
  const float rkh = 0.2f, th = 6.283184f / 7.3f, s_th = std::sin(th), c_th = std::cos(th);
  float u = 8, v = 3, w = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float a = std::fabs(std::sin(w)) * rkh + u;
    u = a * c_th + v * s_th;
    w = -a * s_th + v * c_th;
    v = w;
    if (Away(u, v, 20)) u = 8, v = 3, w = 0;
    sum += u;
  }
  return sum;
}

inline float BareIcon(long steps) {
  const int n = 5;
  const float alpha = -2.5f, beta = 0, gamma = 1.0f, lambda = 2.5f, omega = 0.1f;
  float x = 0.01f, y = 0.003f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float zz = x * x + y * y;
    float zr = x, zi = y;
    for (int k = 1; k <= n - 2; ++k) {
      const float zr_new = zr * x - zi * y;
      zi = zi * x + zr * y;
      zr = zr_new;
    }
    const float p = alpha * zz + lambda + beta * (x * zr - y * zi);
    const float x_new = p * x + gamma * zr - omega * y;
    y = p * y - gamma * zi + omega * x;
    x = x_new;
    if (Away(x, y, 1)) x = 0.01f, y = 0.003f;
    sum += x;
  }
  return sum;
}

inline float BareDuffing(long steps) {
  const float a = 0.5f, b = 0.25f, c = 0.25f, dt = 0.25f / 25;
  float x = 1.75f, y = -2.625f, z = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float u = -(a * x * x * x + x + b * y) + std::cos(z) * 10;
    x = y * dt + x;
    y = u * dt + y;
    z = c * dt + z;
    if (Away(x, y, 10)) x = 1.75f, y = -2.625f, z = 0;
    sum += x;
  }
  return sum;
}

struct BareMap {
  std::string_view name;
  float (*run)(long steps);
};

// In generator order, from 1.
inline constexpr auto kBareMaps = std::to_array<BareMap>({
    {"Mira", BareMira},
    {"KAM Torus", BareKam},
    {"Hopalong", BareHopalong},
    {"Seahorse", BareSeahorse},
    {"Chebyshchev", BareChebyshchev},
    {"Ikeda", BareIkeda},
    {"Julia", BareJulia},
    {"Ivanov", BareIvanov},
    {"Icon", BareIcon},
    {"Duffing", BareDuffing},
});
static_assert(kBareMaps.size() == kGeneratorCount, "a floor for every generator");

}  // namespace qel::bench
