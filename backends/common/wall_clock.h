// The machine's own clock and calendar, for runs without --clock or --date.
#pragma once

#include <cstdint>

#include "machine/system.h"

namespace qel::io {

double RealTimeOfDaySeconds();  // local time, seconds since midnight
Date RealToday();               // local date

// Nanoseconds since midnight for seconds since midnight, whole to 100 ns, so a --clock value counts
// from its exact hundredth.
int64_t TimeOfDayNs(double seconds);
// Seconds since midnight, to the hundredth (rounded down), for a start time plus elapsed
// nanoseconds; wraps at midnight.
double TimeOfDayAt(int64_t start_ns, int64_t elapsed_ns);

// The steady clock, in nanoseconds since its own epoch: what live MIDI times are on.
int64_t SteadyNowNs();

// Nanoseconds for a count of seconds, kept far from overflow (a century is plenty).
int64_t NsFromSeconds(double seconds);

}  // namespace qel::io
