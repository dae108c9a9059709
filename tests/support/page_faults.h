// How many pages of memory this process has touched for the first time so far (minor faults):
// for tests that a part costs memory only where it is used.
#pragma once

#include <sys/resource.h>

namespace qel::test {

inline long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace qel::test
