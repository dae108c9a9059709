#include "program/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>

#include "program/decimal_digits.h"

namespace qel {

namespace {

// |v| rounded half up to 7 significant digits, trailing zeros dropped: the digits d1..dk and the
// power of ten e of the last one.
struct Rounded {
  char digits[7];
  int k = 0;
  int e = 0;
};

Rounded RoundToSeven(float magnitude) {
  Rounded r;
  if (magnitude == 0) {
    r.digits[0] = '0';
    r.k = 1;
    return r;
  }
  const EightDigits exact = FirstEightDigits(magnitude);
  uint32_t seven = exact.digits / 10 + (exact.digits % 10 >= 5 ? 1 : 0);  // the eighth decides
  int first = exact.exponent;
  if (seven == 10000000) {
    seven = 1000000;
    ++first;
  }
  r.k = 7;
  while (seven % 10 == 0) {
    seven /= 10;
    --r.k;
  }
  for (int i = r.k - 1; i >= 0; --i, seven /= 10) r.digits[i] = char('0' + seven % 10);
  r.e = first - (r.k - 1);
  return r;
}

}  // namespace

namespace {

// The sign position and the digits of n, then `tail`, built in place: panel lines are made of
// these before every drawing.
std::string IntegerText(int32_t n, std::string_view tail) {
  char text[16];
  int start = 12;
  uint32_t magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);  // -2^31 has no 32-bit negation
  do {
    text[--start] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  text[--start] = n < 0 ? '-' : ' ';
  tail.copy(text + 12, 4);
  return std::string(text + start, size_t(12 - start) + std::min<size_t>(tail.size(), 4));
}

}  // namespace

std::string NumberText(int32_t n) { return IntegerText(n, {}); }

std::string NumberText(float v) {
  if (std::isnan(v)) return " NAN";
  // Sign, at most 7 digits, a point and zeros or an exponent: always within the short-string room.
  char text[16];
  int n = 0;
  text[n++] = std::signbit(v) && v != 0 ? '-' : ' ';
  auto put = [&](const char* from, int count) {
    for (int i = 0; i < count; ++i) text[n++] = from[i];
  };
  auto zeros = [&](int count) {
    for (int i = 0; i < count; ++i) text[n++] = '0';
  };
  if (std::isinf(v)) {
    put("INF", 3);
    return std::string(text, n);
  }
  const Rounded r = RoundToSeven(std::fabs(v));
  const int k = r.k, e = r.e;
  if (std::abs(e) <= 7 && k + e <= 7) {
    if (k + e >= 1 && e >= 0) {
      put(r.digits, k);
      zeros(e);
    } else if (k + e >= 1) {
      put(r.digits, k + e);
      put(".", 1);
      put(r.digits + k + e, -e);
    } else {
      put(".", 1);
      zeros(-(k + e));
      put(r.digits, k);
    }
  } else {
    put(r.digits, 1);
    if (k > 1) {
      put(".", 1);
      put(r.digits + 1, k - 1);
    }
    const int exponent = e + k - 1;  // |exponent| <= 45: two digits
    const int a = std::abs(exponent);
    const char tail[4] = {'E', exponent < 0 ? '-' : '+', char('0' + a / 10), char('0' + a % 10)};
    put(tail, 4);
  }
  return std::string(text, n);
}

std::string PrintedNumber(int32_t n) { return IntegerText(n, " "); }
std::string PrintedNumber(float v) { return NumberText(v) + " "; }

std::string BareDigits(int32_t n) {
  const std::string text = NumberText(n);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string PictureNumber(double v) {
  constexpr std::size_t kField = 10;
  std::string text;
  const int length = std::snprintf(nullptr, 0, "%.6f", v);
  text.resize(static_cast<std::size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), "%.6f", v);
  text.resize(static_cast<std::size_t>(length));
  // A value that rounds to zero shows no sign.
  if (text == "-0.000000") text = "0.000000";
  if (!std::isfinite(v) || text.size() > kField) return "%" + text;
  return std::string(kField - text.size(), ' ') + text;
}

}  // namespace qel
