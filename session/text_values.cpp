/*
 * Turns text into numbers, times of day and dates, and gives nullopt for whatever does not match
 * the form: no spaces, no signs, nothing left over. ParseInteger does the digit and range checks
 * for the clock and date readers too; they check separators first, then hand it fixed slices.
 * Nothing is kept between calls.
 */
#include "session/text_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qel::io {
namespace {

bool IsLeapYear(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// A whole decimal integer within [min, max], digits only.
std::optional<long> ParseInteger(std::string_view text, long min, long max) {
  // Leading zeros count towards the length, so thirteen digits are refused whatever their value.
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < min || value > max) return std::nullopt;
  return value;
}

// A plain decimal number (digits with an optional fraction), finite and not negative.
std::optional<double> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 30) return std::nullopt;
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  // A dot may lead or end the number (".5", "5."), but not stand alone.
  if (dots > 1 || text == ".") return std::nullopt;
  std::string copy(text);
  double value = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// HH:MM:SS with an optional .c or .cc: seconds since midnight.
std::optional<double> ParseClock(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  auto h = ParseInteger(text.substr(0, 2), 0, 23);
  auto m = ParseInteger(text.substr(3, 2), 0, 59);
  auto s = ParseInteger(text.substr(6, 2), 0, 59);
  if (!h || !m || !s) return std::nullopt;
  long hundredths = 0;
  if (text.size() > 8) {
    std::string_view fraction = text.substr(9);
    if (text[8] != '.' || fraction.empty() || fraction.size() > 2) return std::nullopt;
    auto f = ParseInteger(fraction, 0, 99);
    if (!f) return std::nullopt;
    // A single digit is tenths: in "01:02:03.5" the 5 becomes 50 hundredths, and the sum of 372350
    // gives 3723.5 seconds.
    hundredths = fraction.size() == 1 ? *f * 10 : *f;
  }
  return double(*h * 360000 + *m * 6000 + *s * 100 + hundredths) / 100.0;
}

std::optional<Date> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  auto month = ParseInteger(text.substr(0, 2), 1, 12);
  auto day = ParseInteger(text.substr(3, 2), 1, 31);
  auto year = ParseInteger(text.substr(6, 4), 1, 9999);
  if (!month || !day || !year) return std::nullopt;
  static constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
  // The month is known to be 1 to 12 here, so the index stays inside the table. February 2000 gets
  // 29 days, February 1900 gets 28.
  int days = kDaysInMonth[*month - 1] + (*month == 2 && IsLeapYear(*year) ? 1 : 0);
  if (*day > days) return std::nullopt;
  return Date{int(*month), int(*day), int(*year)};
}

}  // namespace qel::io
