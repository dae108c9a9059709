// The clock headless runs and the web page keep: reads one period apart, sounds and waits adding
// their own time, never backwards.
#include "backends/common/virtual_read_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::io {
namespace {

// Runs a table of scripted cases against the virtual clock. Each case builds one clock from its
// speed, checks its period and its start at zero, then applies the steps in order to that same
// clock, so every expected time depends on the steps before it.
struct Step {
  enum Kind { kRead, kAdvance, kAdvanceTo, kEndWait } kind;
  // A duration for kAdvance but a moment on the clock for kAdvanceTo and kEndWait; kRead ignores
  // it.
  int64_t ns;      // for kAdvance, kAdvanceTo and kEndWait
  int64_t now_ns;  // the clock afterwards
};

struct ClockCase {
  std::string name;
  double speed;  // 0: --speed max
  // One second divided by the speed, so 10000 gives 100'000 ns; at speed max it is 1000 ns.
  int64_t period_ns;
  std::vector<Step> steps;
};

TEST(VirtualReadClock, ReadsArePacedAndOtherTimeAdds) {
  // A read waits until a period after the last one, or happens at once if that moment has passed.
  // After a sound of 30'000 ns the next read still falls at 100'000; after one of 250'000 it falls
  // at 250'000, and the following one at 350'000, counted from the late read.
  const std::vector<ClockCase> cases = {
      {"the first read at once, then one period apart",
       10000,
       100'000,
       {{Step::kRead, 0, 0}, {Step::kRead, 0, 100'000}, {Step::kRead, 0, 200'000}}},
      {"a read after a long sound takes place at once",
       10000,
       100'000,
       {{Step::kRead, 0, 0},
        {Step::kAdvance, 250'000, 250'000},
        {Step::kRead, 0, 250'000},
        {Step::kRead, 0, 350'000}}},
      {"a short sound does not shorten the read's period",
       10000,
       100'000,
       {{Step::kRead, 0, 0}, {Step::kAdvance, 30'000, 30'000}, {Step::kRead, 0, 100'000}}},
      {"time passes up to a moment, never back",
       100,
       10'000'000,
       {{Step::kRead, 0, 0},
        {Step::kAdvanceTo, 500, 500},
        {Step::kAdvanceTo, 100, 500},
        {Step::kRead, 0, 10'000'000},
        {Step::kAdvanceTo, 25'000'000, 25'000'000},
        {Step::kRead, 0, 25'000'000}}},
      {"unpaced reads still take a microsecond",
       0,
       1000,
       {{Step::kRead, 0, 0}, {Step::kRead, 0, 1000}, {Step::kRead, 0, 2000}}},
      {"a wait is a read that lasts: the next read comes a period after its end",
       10000,
       100'000,
       {{Step::kRead, 0, 0},
        {Step::kEndWait, 2'500'000, 2'500'000},
        {Step::kRead, 0, 2'600'000},
        {Step::kEndWait, 2'600'000, 2'600'000},
        {Step::kRead, 0, 2'700'000}}},
      {"one read a second",
       1,
       1'000'000'000,
       {{Step::kRead, 0, 0}, {Step::kRead, 0, 1'000'000'000}}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.speed_max = c.speed == 0;
    // At speed 0 the option keeps its default and the flag above selects the pace.
    if (c.speed != 0) options.speed = c.speed;
    VirtualReadClock clock(options);
    EXPECT_EQ(clock.period_ns(), c.period_ns);
    EXPECT_EQ(clock.now_ns(), 0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.kind == Step::kRead) clock.Read();
      if (step.kind == Step::kAdvance) clock.Advance(step.ns);
      if (step.kind == Step::kAdvanceTo) clock.AdvanceTo(step.ns);
      if (step.kind == Step::kEndWait) clock.EndWait(step.ns);
      EXPECT_EQ(clock.now_ns(), step.now_ns) << "step " << i + 1;
    }
    // Seconds are compared once, against the last step's time, so a case needs at least one step.
    EXPECT_DOUBLE_EQ(clock.now_s(), double(c.steps.back().now_ns) * 1e-9);
  }
}

}  // namespace
}  // namespace qel::io
