#include "program/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qel {

namespace {

// Enough digits to print any float's binary value exactly (a denormal needs about 105).
constexpr int kExactDigits = 150;

// |v| rounded half up to 7 significant digits, trailing zeros dropped: digits d1..dk and the
// power of ten e of the last digit.
struct Rounded {
  std::string digits;
  int e = 0;
};

Rounded RoundToSeven(double magnitude) {
  if (magnitude == 0) return {"0", 0};
  char buffer[kExactDigits + 16];
  std::snprintf(buffer, sizeof buffer, "%.*e", kExactDigits, magnitude);
  // buffer: d.dddd...e[+-]XX
  std::string all;
  const char* c = buffer;
  for (; *c != 'e'; ++c)
    if (*c != '.') all += *c;
  int exponent = std::atoi(c + 1);  // power of ten of the first digit

  std::string digits = all.substr(0, 7);
  if (all[7] >= '5') {  // half up: the eighth digit alone decides
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1000000";
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());
  return {digits, exponent - (k - 1)};
}

std::string TwoDigitExponent(int exponent) {
  const int a = std::abs(exponent);
  std::string text = std::to_string(a);
  if (text.size() < 2) text = "0" + text;
  return (exponent < 0 ? "-" : "+") + text;
}

}  // namespace

std::string NumberText(int32_t n) {
  const int64_t wide = n;  // -2^31 has no 32-bit absolute value
  return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide);
}

std::string NumberText(float v) {
  const std::string sign = std::signbit(v) && v != 0 ? "-" : " ";
  if (std::isnan(v)) return " NAN";
  if (std::isinf(v)) return sign + "INF";

  const Rounded r = RoundToSeven(std::fabs(static_cast<double>(v)));
  const int k = static_cast<int>(r.digits.size());
  const int e = r.e;
  std::string body;
  if (std::abs(e) <= 7 && k + e <= 7) {
    if (k + e >= 1) {
      if (e >= 0) {
        body = r.digits + std::string(e, '0');
      } else {
        body = r.digits.substr(0, k + e) + "." + r.digits.substr(k + e);
      }
    } else {
      body = "." + std::string(-(k + e), '0') + r.digits;
    }
  } else {
    body = r.digits.substr(0, 1);
    if (k > 1) body += "." + r.digits.substr(1);
    body += "E" + TwoDigitExponent(e + k - 1);
  }
  return sign + body;
}

std::string PrintedNumber(int32_t n) { return NumberText(n) + " "; }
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
