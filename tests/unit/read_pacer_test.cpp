#include "backends/window/read_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel::io {
namespace {

constexpr int64_t kMs = 1'000'000;

TEST(ReadPacer, LooksAtTheClockAboutOnceAMillisecond) {
  struct Case {
    double speed;
    bool unpaced;
    int64_t batch;
  };
  for (Case c : {Case{10000, false, 10}, Case{100, false, 1}, Case{1500, false, 1},
                 Case{1e7, false, 1024}, Case{10000, true, 1024}})
    EXPECT_EQ(ReadPacer(c.speed, c.unpaced).batch(), c.batch) << "speed " << c.speed;
}

TEST(ReadPacer, SleepsUntilTheReadsAreDue) {
  ReadPacer pacer(1000, false);  // one read per millisecond
  struct Step {
    int64_t reads, now_ns, sleep_until_ns;
  };
  const std::vector<Step> steps = {
      {10, 0, 10 * kMs},          // ten reads at once: ahead by ten milliseconds
      {10, 10 * kMs, 20 * kMs},   // on time after the sleep
      {10, 33 * kMs, 33 * kMs},   // a little late: no sleep, and the schedule holds
      {10, 35 * kMs, 40 * kMs},   // so the lost time is made up
  };
  for (const Step& s : steps)
    EXPECT_EQ(pacer.Account(s.reads, s.now_ns), s.sleep_until_ns) << "at " << s.now_ns;
}

TEST(ReadPacer, NeverCatchesUpAfterALongNote) {
  ReadPacer pacer(1000, false);
  EXPECT_EQ(pacer.Account(1, 0), 1 * kMs);
  // A note of half a second: far behind, so the count starts afresh from now.
  EXPECT_EQ(pacer.Account(1, 500 * kMs), 500 * kMs);
  EXPECT_EQ(pacer.Account(5, 500 * kMs), 505 * kMs);
  EXPECT_EQ(pacer.Account(5, 505 * kMs), 510 * kMs);
}

TEST(ReadPacer, UnpacedNeverSleeps) {
  ReadPacer pacer(1000, true);
  EXPECT_EQ(pacer.Account(1'000'000, 0), 0);
  EXPECT_EQ(pacer.Account(1'000'000, 7), 7);
}

}  // namespace
}  // namespace qel::io
