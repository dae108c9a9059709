#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

// A program as start-up leaves it (music off), about to enter the main loop; every key of the
// script is delivered by one keyboard read.
struct LoopRun {
  explicit LoopRun(const std::string& keys, int16_t generator) : t(keys) {
    t->state.GeneratorNo = generator;
    t->screen().SetMode(io::ScreenMode::Vga640x480);
  }
  // The text that the last graphics screen shows at a row and column (from 1).
  std::string TextAt(int row, int column, int length) {
    const io::Snapshot shot = t->screen().LastGraphics();
    std::string text;
    for (int c = column; c < column + length; ++c) {
      const int16_t code = shot.cells[size_t(row - 1) * io::Screen::kColumns + (c - 1)];
      text += code < 0 ? '~' : char(code);
    }
    return text;
  }
  test::TestProgram t;
};

// Multiplies in double and rounds to float once, so the tests can compare for exact equality.
float ChebyshchevRange(float u) { return static_cast<float>(double(u) * 2.5); }

TEST(MainLoop, ChebyshchevRangeIsDrawnBeforeTheGeneratorReseeds) {
  LoopRun run("Q", 5);
  run.t->random.Seed(4711);
  MainLoop(*run.t);

  // These replay the two possible draws. They must differ, or the range check could not tell which
  // came first.
  RandomSource left_by_last_drawing, reseeded;
  left_by_last_drawing.Seed(4711);
  reseeded.SeedFromTimeOfDay(run.t->sys.TimeOfDaySeconds());
  const float expected = ChebyshchevRange(left_by_last_drawing.Next());
  ASSERT_NE(expected, ChebyshchevRange(reseeded.Next()));
  const ProgramState& s = run.t->state;
  EXPECT_EQ(s.Range, expected);
  EXPECT_EQ(s.BandLow, -expected);
  EXPECT_EQ(s.BandWidth, float((double(expected) - -double(expected)) / 15));
  EXPECT_EQ(s.GeneratorName, "Chebyshchev");
  EXPECT_EQ(s.LastGenerator, 5);
}

TEST(MainLoop, SameGeneratorKeepsSymmetryNameAndBands) {
  struct Case {
    const char* keys;
    int16_t first;
    int16_t sym;
    const char* name;
    float range, band_low;
  };
  // "@" sets Sym 20 in the first drawing; Space or a function key starts the next one.
  const std::vector<Case> cases = {
      {"@ F1 Q", 1, 20, "Mira       ", 22, -22},
      {"@ Space Q", 3, 20, "Hopalong   ", 5, -5},
      {"@ F3 Q", 1, 1, "Hopalong   ", 5, -5},
      {"@ F10 Q", 2, 1, "Duffing    ", 10, -10},
      {"@ Shift+F2 Q", 9, 1, "KAM Torus  ", 1, -1},
  };
  // In the first two rows the second drawing keeps its generator, so Sym stays 20; in the others a
  // new generator puts it back to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from generator " + std::to_string(c.first));
    LoopRun run(c.keys, c.first);
    MainLoop(*run.t);
    const ProgramState& s = run.t->state;
    EXPECT_EQ(s.Sym, c.sym);
    EXPECT_EQ(s.GeneratorName, c.name);
    EXPECT_EQ(s.Range, c.range);
    EXPECT_EQ(s.BandLow, c.band_low);
  }
}

TEST(MainLoop, TwoChebyshchevDrawingsKeepTheBandsOfTheFirst) {
  LoopRun run("Space Q", 5);
  run.t->random.Seed(99);
  MainLoop(*run.t);
  RandomSource first;
  first.Seed(99);
  const float first_range = ChebyshchevRange(first.Next());
  const ProgramState& s = run.t->state;
  EXPECT_EQ(s.BandLow, -first_range);
  EXPECT_NE(s.Range, first_range);  // the plot square follows the new draw
  // The second draw is not replayed, so only its bounds are checked.
  EXPECT_GE(s.Range, 0.0f);
  EXPECT_LT(s.Range, 2.5f);
}

TEST(MainLoop, QuitEndsWithTheLastWaitAndTheTextMode) {
  LoopRun run("Q", 1);
  MainLoop(*run.t);
  EXPECT_EQ(run.TextAt(58, 25, 21), "Hit any key to end...");
  EXPECT_EQ(run.TextAt(58, 24, 1), "~");
  EXPECT_EQ(run.t->screen().mode(), io::ScreenMode::Text80x25);
  EXPECT_EQ(run.t->state.ContinueFlag, 0);
}

}  // namespace
}  // namespace qel
