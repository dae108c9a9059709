/*
 * Reads the system's clocks and converts between seconds, nanoseconds and hundredths. Time of day
 * follows the local clock, which can be set; SteadyNowNs does not jump with it.
 */
#include "backends/common/wall_clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace qel::io {

double RealTimeOfDaySeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
}

Date RealToday() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

int64_t TimeOfDayNs(double seconds) {
  constexpr int64_t kDay_ns = 86400LL * 1'000'000'000;
  // Rounding to 100 ns takes out a double's error: 0.29 becomes exactly 290000000, and 86400 wraps
  // to 0.
  return int64_t(std::llround(seconds * 1e7)) * 100 % kDay_ns;
}

double TimeOfDayAt(int64_t start_ns, int64_t elapsed_ns) {
  constexpr long long kDayHundredths = 86400LL * 100;
  long long hundredths = (start_ns + elapsed_ns) / 10'000'000;
  hundredths %= kDayHundredths;
  // % keeps the sign, so -100 hundredths becomes 8639900.
  if (hundredths < 0) hundredths += kDayHundredths;
  return double(hundredths) / 100.0;
}

int64_t SteadyNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t NsFromSeconds(double seconds) {
  constexpr double kLimit_s = 100.0 * 365 * 86400;
  // Clamping comes first, so an infinite count cannot overflow.
  return int64_t(std::llround(std::clamp(seconds, 0.0, kLimit_s) * 1e9));
}

}  // namespace qel::io
