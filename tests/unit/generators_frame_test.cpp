// The pieces all generators share: rounding, the escape test, the end of a pass, the pass loop,
// and seeding from the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "generators/generator_frame.h"
#include "generators/generators.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

// Checks the arithmetic and control flow shared by the generators, then runs each generator in the
// table for its use of the clock and the request flags. GeneratorRun supplies a Program with
// scripted keys, and its count of key reads shows how many passes took place. Time advances one
// millisecond a read, so a "wait" in the script is also a number of reads that return no key.
TEST(GeneratorFrame, RoundHalfEvenTo32Bits) {
  struct Case {
    double v;
    std::optional<int32_t> rounded;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The range is checked after rounding. 2147483647.5 is a tie that goes to the even 2147483648,
  // which does not fit, while -2147483648.5 goes to -2147483648, which does.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-2.5, -2},
      {-3.5, -4},
      {2.4999, 2},
      {2.5001, 3},
      {-0.5, 0},
      {7, 7},
      {2147483647.0, 2147483647},
      {2147483647.4, 2147483647},
      {2147483647.5, std::nullopt},
      {-2147483648.5, -2147483648},
      {-2147483649.0, std::nullopt},
      {nan, std::nullopt},
      {inf, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
}

// Comparisons with NaN are false, so a plain "greater than the limit" test would take it for
// inside. The limit itself is inside, and 22.000002f is the next float above 22.
TEST(GeneratorFrame, EscapeTestCountsNonNumbersAsOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(Outside(22, -22, 22));
  EXPECT_TRUE(Outside(22.000002f, 0, 22));
  EXPECT_TRUE(Outside(0, -22.000002f, 22));
  EXPECT_TRUE(Outside(nan, 0, 22));
  EXPECT_TRUE(Outside(0, nan, 22));
  EXPECT_TRUE(Outside(-inf, 0, 22));
  EXPECT_FALSE(Outside(0, 0, 0));
}

// 1 + 2^-24 lies midway between 1 and the next float, 1 + 2^-23. The added 2^-40 is still held
// exactly by a double and tips the value upward.
TEST(GeneratorFrame, SingleRoundsToNearest) {
  EXPECT_EQ(Single(0.1), 0.1f);
  EXPECT_EQ(Single(1.0 + 0x1p-24), 1.0f);  // a tie goes to even
  EXPECT_EQ(Single(1.0 + 0x1p-24 + 0x1p-40), 1.0f + 0x1p-23f);
}

// With both flags set, the restart is reported first and only its flag is cleared, so the next
// call reports the stop.
TEST(GeneratorFrame, EndOfPassHandlesTheKeyThenRestartBeforeStop) {
  GeneratorRun run;
  Program& p = run.p();
  EXPECT_EQ(FinishPass(p, {}), PassEnd::kNext);
  EXPECT_EQ(FinishPass(p, io::KeyText::Char('T')), PassEnd::kNext);
  EXPECT_EQ(p.state.TextureOn, 1);
  p.state.RestartFlag = 1;
  p.state.StopFlag = 1;
  EXPECT_EQ(FinishPass(p, {}), PassEnd::kRestart);
  EXPECT_EQ(p.state.RestartFlag, 0);
  EXPECT_EQ(p.state.StopFlag, 1) << "the stop request stays pending";
  EXPECT_EQ(FinishPass(p, {}), PassEnd::kStop);
}

TEST(GeneratorFrame, PassLoopRunsToItsLimitInclusive) {
  GeneratorRun run;
  std::vector<float> passes;
  int restart_points = 0;
  RunPasses(
      run.p(), 0.0f, 5.0f, [&] { ++restart_points; }, [&](float& i) { passes.push_back(i); });
  EXPECT_EQ(restart_points, 1);
  EXPECT_EQ(passes, (std::vector<float>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(run.reads(), 6);
}

// The body gets the counter by reference. Setting it to the limit in the third pass still lets
// that pass read its key, but no pass runs at 500000 itself.
TEST(GeneratorFrame, SettingTheCounterToItsLimitFinishesThisPassOnly) {
  GeneratorRun run;
  std::vector<float> passes;
  RunPasses(
      run.p(), 0.0f, 500000.0f, [] {},
      [&](float& i) {
        passes.push_back(i);
        if (passes.size() == 3) i = 500000.0f;
      });
  EXPECT_EQ(passes, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(run.reads(), 3);
}

// The reads of passes 1 and 2 use up the wait, and Enter arrives at the end of pass 3. Counting
// then starts again at 1, and the restart point runs a second time.
TEST(GeneratorFrame, RestartRunsTheRestartPointAndCountsFromTheFirstPass) {
  GeneratorRun run("wait:2 Enter");
  std::vector<float> passes;
  int restart_points = 0;
  RunPasses(
      run.p(), 1.0f, 4.0f, [&] { ++restart_points; }, [&](float& i) { passes.push_back(i); });
  EXPECT_EQ(restart_points, 2);
  EXPECT_EQ(passes, (std::vector<float>{1, 2, 3, 1, 2, 3, 4}));
}

// Runs generator `number` with the clock `offset_ms` after the fixture's and returns its caption.
std::string CaptionAt(int number, int offset_ms) {
  const float range = kGenerators[number].range < 0 ? 1.25f : kGenerators[number].range;
  GeneratorRun run("wait:" + std::to_string(offset_ms) + " Space", range);
  // These reads use up the wait before the generator starts, so it meets Space at its first read
  // whatever the offset, and only the clock differs between runs.
  for (int k = 0; k < offset_ms; ++k) run.p().ReadKey();  // time passes, one millisecond a read
  kGenerators[number].run(run.p(), run.Range());
  return test::CaptionText(run.p());
}

// The caption stands for the whole drawing here: texts are compared, not pixels.
TEST(Generators, EachReseedsFromTheTimeOfDay) {
  for (int number = 0; number < kGeneratorCount; ++number) {
    SCOPED_TRACE(std::string(kGenerators[number].name));
    const std::string first = CaptionAt(number, 0);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(CaptionAt(number, 0), first) << "the same time gives the same drawing";
    EXPECT_NE(CaptionAt(number, 20), first) << "two hundredths later, another one";
  }
}

TEST(Generators, EachClearsPendingRequestsWhenItStarts) {
  for (int number = 0; number < kGeneratorCount; ++number) {
    SCOPED_TRACE(std::string(kGenerators[number].name));
    const float range = kGenerators[number].range < 0 ? 1.25f : kGenerators[number].range;
    GeneratorRun run("wait:3 Space", range);
    // Set after the fixture is built and just before the run, as if left by an earlier drawing.
    // Three reads return no key and the fourth returns Space, hence at least four reads.
    run.p().state.StopFlag = 1;
    run.p().state.RestartFlag = 1;
    kGenerators[number].run(run.p(), run.Range());
    // A stop left over from before would have ended the drawing after its first read.
    EXPECT_GE(run.reads(), 4);
    EXPECT_EQ(run.p().state.RestartFlag, 0);
  }
}

}  // namespace
}  // namespace qel
