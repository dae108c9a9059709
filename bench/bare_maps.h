// The floor: each generator's map as a plain loop, with nothing of the program in it (no keyboard,
// no pipeline, no drawing, no panel). It does the map's own work as the program's drawings have it:
// the state stored in floats, each right-hand side worked out in double (double sin, cos and sqrt)
// as the program does it, with the parameters the benchmarked runs draw. An orbit that leaves its
// square starts again. Each returns a value made of every step, so no step can be left out.
// The maps are each translation unit's own (an unnamed namespace), so that one built with other
// flags (bench/native_bare_maps.h) keeps its own code.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace qel::bench {
namespace {

inline bool Away(float x, float y, float range) {
  return !(std::fabs(x) <= range && std::fabs(y) <= range);
}

// A value worked out in double, stored as the float it is kept in.
inline float Kept(double v) { return static_cast<float>(v); }

inline float BareMira(long steps) {
  const float a = 0.1f, b = 0.9995f, c = Kept(2 - double(a) * 2);
  float x = 0, y = 12, w = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    x = Kept(double(b) * y + w);
    const float t = Kept(double(x) * x);
    w = Kept(double(a) * x + (double(c) / (double(t) + 1)) * t);
    y = Kept(double(w) - x_old);
    if (Away(x, y, 22)) x = 0, y = 12, w = 0;
    sum += x;
  }
  return sum;
}

inline float BareKam(long steps) {
  const float a = 1.3f, f = 1.0f;
  const double sin_a = std::sin(double(a)), cos_a = std::cos(double(a));
  float x = 0.5f, y = 0.5f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const double dx = x, dy = y;
    x = Kept(cos_a * dx + (dx * dx - dy) * sin_a);
    y = Kept(sin_a * dx - (dx * dx - double(f) * dy) * cos_a);
    if (Away(x, y, 1)) x = 0.5f, y = 0.5f;
    sum += x;
  }
  return sum;
}

inline float BareHopalong(long steps) {
  const float a = -1.7f, b = Kept(std::sin(double(a))), c = Kept(std::cos(double(a)));
  float x = 0, y = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_new = Kept(y - (x < 0 ? -1 : 1) * std::sqrt(std::fabs(double(b) * x - c)));
    y = Kept(double(a) - x);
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
  auto ripple = [](float s) { return Kept(std::sin(std::sin(double(s) * 3) + s)); };
  float x = 0.5f, y = 0.5f, t = 1, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    const double drift = double(ee) * t;
    x = Kept(drift + (double(0.9f) * x - double(lambda) * ripple(Kept(double(0.7f) * y))));
    y = Kept(drift + (double(0.8f) * y - double(lambda) * ripple(Kept(double(0.6f) * x_old))));
    t = t < 30 ? t + 0.5f : 1;
    if (Away(x - 2, y - 2, 6)) x = 0.5f, y = 0.5f, t = 1;
    sum += x;
  }
  return sum;
}

// T_degree(s) by its recurrence, each value kept as a float before the next is made of it.
inline float ChebyshevPolynomial(int degree, float s) {
  const double x = s;
  float before = 1, now = s;
  for (int n = 2; n <= degree; ++n) {
    const float next = Kept((x * now) * 2 - before);
    before = now;
    now = next;
  }
  return now;
}

// The degree the benchmarked run (clock 12:00:00.00) draws.
inline constexpr int kBareChebyshevDegree = 9;

inline float BareChebyshchev(long steps) {
  const float h = 0.1f;
  float x = 0.3f, y = -0.4f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float x_old = x;
    x = Kept(x - std::sin(double(ChebyshevPolynomial(kBareChebyshevDegree, y))) * h);
    y = Kept(std::sin(double(ChebyshevPolynomial(kBareChebyshevDegree, x_old))) * h + y);
    if (Away(x, y, 2)) x = 0.3f, y = -0.4f;
    sum += x;
  }
  return sum;
}

inline float BareIkeda(long steps) {
  const float c1 = 0.4f, c2 = 0.9f, c3 = 6.0f;
  float x = 0.1f, y = 0.1f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const double dx = x, dy = y;
    const float t = Kept(c1 - c3 / ((dx * dx + 1) + dy * dy));
    const float s_t = Kept(std::sin(double(t))), c_t = Kept(std::cos(double(t)));
    x = Kept((dx * c_t - dy * s_t) * c2 + 1);
    y = Kept((dx * s_t + dy * c_t) * c2);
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
    const double modulus = std::sqrt(double(wx) * wx + double(wy) * wy);
    if (wx > 0) {
      x = Kept(std::sqrt((modulus + wx) / 2));
      y = Kept(wy / (double(x) * 2));
    } else {
      y = std::copysign(Kept(std::sqrt((modulus - wx) / 2)), wy);
      x = y != 0 ? Kept(wy / (double(y) * 2)) : 0;
    }
    seed = seed * 1664525u + 1013904223u;
    if (seed & 0x80000000u) x = -x, y = -y;
    sum += x;
  }
  return sum;
}

inline float BareIvanov(long steps) {
  const float rkh = 0.2f, th = Kept(6.283184 / 7.3f);
  const float s_th = Kept(std::sin(double(th))), c_th = Kept(std::cos(double(th)));
  float u = 8, v = 3, w = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const float a = Kept(std::fabs(std::sin(double(w))) * rkh + u);
    u = Kept(double(a) * c_th + double(v) * s_th);
    w = Kept(double(-a) * s_th + double(v) * c_th);
    v = w;
    if (Away(u, v, 20)) u = 8, v = 3, w = 0;
    sum += u;
  }
  return sum;
}

// z^(n-1) takes n - 2 rounds of a complex product. The benchmarked run's drawings (clock
// 12:00:00.00) spend their steps on these round counts in these shares, 3.79 rounds a step on
// average; the floor's steps are shared out the same way.
struct IconRoundsShare {
  int rounds;
  double share;
};
inline constexpr std::array<IconRoundsShare, 8> kBareIconRounds = {{
    {0, 0.1540}, {1, 0.0595}, {2, 0.0940}, {3, 0.1180},
    {4, 0.1445}, {5, 0.1180}, {6, 0.1680}, {7, 0.1440},
}};

inline float BareIconWith(int rounds, long steps) {
  const float alpha = 2.0f, beta = 0, gamma = 1.0f, lambda = -1.8f, omega = 0.1f;
  float x = 0.01f, y = 0.003f, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const double dx = x, dy = y;
    const float zz = Kept(dx * dx + dy * dy);
    float zr = x, zi = y;
    for (int k = 1; k <= rounds; ++k) {
      const float zr_new = Kept(double(zr) * dx - double(zi) * dy);
      zi = Kept(double(zi) * dx + double(zr) * dy);
      zr = zr_new;
    }
    const float zn = Kept(dx * zr - dy * zi);
    const float p = Kept((double(alpha) * zz + lambda) + double(beta) * zn);
    x = Kept(double(p) * dx + (double(gamma) * zr - double(omega) * dy));
    y = Kept((double(p) * dy - double(gamma) * zi) + double(omega) * dx);
    if (Away(x, y, 1)) x = 0.01f, y = 0.003f;
    sum += x;
  }
  return sum;
}

inline float BareIcon(long steps) {
  float sum = 0;
  for (const IconRoundsShare& r : kBareIconRounds) {
    sum += BareIconWith(r.rounds, long(double(steps) * r.share + 0.5));
  }
  return sum;
}

inline float BareDuffing(long steps) {
  const float a = 0.5f, b = 0.25f, c = 0.25f;
  float x = 1.75f, y = -2.625f, z = 0, sum = 0;
  for (long i = 0; i < steps; ++i) {
    const double dx = x;
    const float u = Kept(-(((a * dx) * dx) * dx + dx + double(b) * y) + std::cos(double(z)) * 10);
    x = Kept((double(y) * 0.25f) / 25 + x);
    y = Kept((double(u) * 0.25f) / 25 + y);
    z = Kept((double(c) * 0.25f) / 25 + z);
    if (Away(x, y, 10)) x = 1.75f, y = -2.625f, z = 0;
    sum += x;
  }
  return sum;
}

// A floor: the map's steps, run `steps` times.
using BareMap = float (*)(long steps);

// In generator order, from 1: kGenerators names them (bench/native_bare_maps.h holds the count
// to theirs).
inline constexpr auto kBareMaps = std::to_array<BareMap>({
    BareMira, BareKam, BareHopalong, BareSeahorse, BareChebyshchev, BareIkeda, BareJulia,
    BareIvanov, BareIcon, BareDuffing,
});
}  // namespace
}  // namespace qel::bench
