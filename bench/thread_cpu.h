// The calling thread's CPU time, for timing the floor beside the program in the same run.
#pragma once

#include <time.h>

namespace qel::bench {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace qel::bench
