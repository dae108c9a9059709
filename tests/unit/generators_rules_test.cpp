// Rules every generator keeps, as a table over the generator table: when it writes the offset
// line, and whether a restart draws its caption anew.
#include <gtest/gtest.h>

#include <string>

#include "generators/generators.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::GeneratorRun;

enum class OffsetLine { kNever, kOncePerCall, kAtEveryRestart };

struct GeneratorRule {
  int number;  // from 1, as the function keys choose them
  OffsetLine offset_line;
  bool restart_makes_caption;  // the caption is written anew at every restart
};

const GeneratorRule kRules[] = {
    {1, OffsetLine::kAtEveryRestart, true},  // Mira
    {2, OffsetLine::kNever, true},           // KAM Torus
    {3, OffsetLine::kOncePerCall, true},     // Hopalong
    {4, OffsetLine::kOncePerCall, true},     // Seahorse
    {5, OffsetLine::kNever, false},          // Chebyshchev
    {6, OffsetLine::kNever, false},          // Ikeda
    {7, OffsetLine::kNever, true},           // Julia
    {8, OffsetLine::kNever, false},          // Ivanov
    {9, OffsetLine::kNever, false},          // Icon
    {10, OffsetLine::kNever, false},         // Duffing
};
static_assert(std::size(kRules) == kGenerators.size(), "a rule for every generator");

// One call of the generator: after its first shown point the offset changes, the caption is
// marked and a restart is asked for; the second point ends the drawing. A drawing that shows
// fewer points ends by the Space key far later (or by its own end).
struct RestartedCall {
  std::string offset_line, caption;
  size_t points = 0;
};

RestartedCall CallWithARestart(const GeneratorEntry& generator, int16_t panel_hidden,
                               double clock_seconds) {
  const float range = generator.range >= 0 ? generator.range : -generator.range;
  GeneratorRun run("wait:200000 Space", range, clock_seconds);
  Program& p = run.p();
  p.screen().SetTextRows(60);
  p.state.PanelHidden = panel_hidden;
  p.state.Offset = 3;
  run.AfterPoint([&](size_t count) {
    if (count == 1) {
      p.state.Offset = -5;
      p.state.Caption = "marked";
      p.state.RestartFlag = 1;
    }
    if (count == 2) p.state.StopFlag = 1;
  });
  generator.run(p, range);
  return {test::TextAt(p, 40, 65, 12), test::CaptionText(p), run.points().size()};
}

// The same for the first start time (10:00:00.00 and on by hundredths) whose parameters give a
// drawing that shows two points; many parameters escape at once, and which do depends on the
// random source.
RestartedCall CallWithARestart(const GeneratorEntry& generator, int16_t panel_hidden) {
  RestartedCall call;
  for (int hundredths = 0; hundredths < 100 && call.points != 2; ++hundredths)
    call = CallWithARestart(generator, panel_hidden, 10 * 3600.0 + hundredths / 100.0);
  return call;
}

TEST(GeneratorRules, OffsetLineAndCaptionAtARestart) {
  for (const GeneratorRule& rule : kRules) {
    const GeneratorEntry& generator = kGenerators[rule.number - 1];
    SCOPED_TRACE(std::string(generator.name));
    const RestartedCall shown = CallWithARestart(generator, 0);
    ASSERT_EQ(shown.points, 2u) << "the drawing shows a point before and after the restart";
    switch (rule.offset_line) {
      case OffsetLine::kNever:
        EXPECT_EQ(shown.offset_line, "~~~~~~~~~~~~");
        break;
      case OffsetLine::kOncePerCall:
        EXPECT_EQ(shown.offset_line, "offset =  3 ") << "not again at the restart";
        break;
      case OffsetLine::kAtEveryRestart:
        EXPECT_EQ(shown.offset_line, "offset = -5 ");
        break;
    }
    if (rule.restart_makes_caption) {
      EXPECT_NE(shown.caption, "marked");
    } else {
      EXPECT_EQ(shown.caption, "marked");
    }
    // With the panel hidden no generator writes the offset line.
    EXPECT_EQ(CallWithARestart(generator, 1).offset_line, "~~~~~~~~~~~~");
  }
}

}  // namespace
}  // namespace qel
