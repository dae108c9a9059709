/*
 * Checks the tables CalcNotes fills and the progress bar it prints meanwhile. Built sets the
 * screen mode and runs CalcNotes with 2, which puts the root at note 24, so an expected cell is 24
 * plus the offset of some scale step. Tables are read as [scale][row][column], with scales counted
 * from 1 there but from 0 in kScales. Some tests compare a few cells with written-out notes, and
 * the range test walks whole tables.
 */
#include "music/calc_notes.h"
#include "program/note_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "tests/support/screen_text.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

using Row16 = std::array<int16_t, 16>;

Row16 Repeat8(int16_t first, std::array<int16_t, 8> second) {
  Row16 row{};
  for (int c = 0; c < 8; ++c) row[c] = first;
  for (int c = 0; c < 8; ++c) row[8 + c] = second[c];
  return row;
}
// The mirror of Repeat8: the left half moves and the right half stands still. In the rows tested
// below, the moving half of DoubleY is that of DoubleX read backwards.
Row16 Then8(std::array<int16_t, 8> first, int16_t second) {
  Row16 row{};
  for (int c = 0; c < 8; ++c) row[c] = first[c];
  for (int c = 0; c < 8; ++c) row[8 + c] = second;
  return row;
}

// A program whose tables are built as at start-up.
struct Built {
  // The mode comes before CalcNotes because that call prints its progress on the screen.
  Built() {
    t->screen().SetMode(io::ScreenMode::Vga640x480);
    CalcNotes(*t, 2);
  }
  const NoteTables& notes() { return t->notes; }
  test::TestProgram t;
};

TEST(Scales, NamesHaveTheirStoredLengths) {
  ASSERT_EQ(kScales.size(), 21u);
  EXPECT_EQ(kScales[0].name, "Major      ");
  EXPECT_EQ(kScales[14].name, "HarmonicII");
  EXPECT_EQ(kScales[20].name, "13 #11     ");
  for (int s = 1; s <= 21; ++s) {
    SCOPED_TRACE("scale " + std::to_string(s));
    EXPECT_EQ(kScales[s - 1].name.size(), s == 15 ? 10u : 11u);
    EXPECT_EQ(kScales[s - 1].offsets[0], 0);
  }
}

TEST(NoteTables, WorkedRowsOfTheMajorScale) {
  Built b;
  struct RowCase {
    int row;
    Row16 x, y;
  };
  // The moving half of DoubleY climbs from step r in rows 0 to 7 and falls from step 15 - r in
  // rows 8 to 15. Row 7 runs from step 7, note 36, to step 14, note 48.
  const std::vector<RowCase> cases = {
      {0, Repeat8(24, {36, 35, 33, 31, 29, 28, 26, 24}),
       Then8({24, 26, 28, 29, 31, 33, 35, 36}, 24)},
      {7, Repeat8(36, {48, 47, 45, 43, 41, 40, 38, 36}),
       Then8({36, 38, 40, 41, 43, 45, 47, 48}, 36)},
      {8, Repeat8(36, {24, 26, 28, 29, 31, 33, 35, 36}),
       Then8({36, 35, 33, 31, 29, 28, 26, 24}, 36)},
      {15, Repeat8(24, {12, 14, 16, 17, 19, 21, 23, 24}),
       Then8({24, 23, 21, 19, 17, 16, 14, 12}, 24)},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(b.notes().DoubleX[1][c.row], c.x);
    EXPECT_EQ(b.notes().DoubleY[1][c.row], c.y);
  }
}

TEST(NoteTables, TripleTablesOfTheMajorScale) {
  Built b;
  const NoteTables& n = b.notes();
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    // Step c / 8 of the scale, while by_fours is step c mod 4 and so repeats every four columns.
    const int16_t by_eighths = c < 8 ? 24 : 26;
    const int16_t by_fours = std::array<int16_t, 4>{24, 26, 28, 29}[c % 4];
    EXPECT_EQ(n.Triple1[1][0][c], by_eighths);
    EXPECT_EQ(n.Triple1[1][8][c], by_fours);
    EXPECT_EQ(n.Triple3[1][0][c], by_fours);
    EXPECT_EQ(n.Triple3[1][8][c], by_eighths);
    EXPECT_EQ(n.Triple2[1][0][c], 24);
    EXPECT_EQ(n.Triple2[1][15][c], 24);
    EXPECT_EQ(n.Triple2[1][7][c], 36);
    EXPECT_EQ(n.Triple2[1][8][c], 36);
  }
  // The columns past 15 continue the same formulas: base note of c / 8 and of c mod 4.
  EXPECT_EQ(n.Triple1[1][0][63], 36);
  EXPECT_EQ(n.Triple3[1][0][63], 29);
  EXPECT_EQ(n.Triple1[1][15][63], 29);
}

// The steps of scale 5 as the double tables reveal them: DoubleY rows 0..7 hold steps 0..14 and
// rows 8..15 steps -7..7, each above the root 24.
TEST(NoteTables, HarmonicScaleContinuesWithPeriodSeven) {
  Built b;
  const auto& dy = b.notes().DoubleY[5];
  std::array<int, 22> steps{};
  std::array<bool, 22> seen{};
  // Index 0 is step -7 and index 21 is step 14. Steps 0 to 7 turn up in both halves of the table,
  // so a repeated step must agree with the value first seen.
  auto record = [&](int step, int value) {
    const int i = step + 7;
    if (seen[i]) {
      EXPECT_EQ(steps[i], value) << "step " << step << " differs between cells";
    }
    seen[i] = true;
    steps[i] = value;
  };
  for (int r = 0; r <= 7; ++r)
    for (int c = 0; c <= 7; ++c) record(c + r, dy[r][c] - 24);
  for (int r = 8; r <= 15; ++r)
    for (int c = 0; c <= 7; ++c) record(15 - r - c, dy[r][c] - 24);
  // Steps 8 to 14 are steps 1 to 7 an octave up: step 1 is 7 and step 8 is 19. Step 7 is 26, not
  // step 0 plus 12, so the sequence drops after it.
  const std::array<int, 22> expected = {-12, -5, 0,  4,  7,  10, 12, 0,  7,  12, 16,
                                        19,  22, 24, 26, 19, 24, 28, 31, 34, 36, 38};
  EXPECT_EQ(steps, expected);
}

TEST(NoteTables, RangeOfValues) {
  Built b;
  const NoteTables& n = b.notes();
  int lowest = 1000;
  std::set<int> scales_at_62;
  for (int s = 1; s <= 21; ++s) {
    // Starts afresh for each scale, whereas lowest runs on through all 21.
    int highest = -1000;
    auto visit = [&](int16_t v) {
      lowest = std::min<int>(lowest, v);
      highest = std::max<int>(highest, v);
    };
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        visit(n.DoubleX[s][r][c]);
        visit(n.DoubleY[s][r][c]);
      }
      for (int c = 0; c < 64; ++c) {
        visit(n.Triple1[s][r][c]);
        visit(n.Triple2[s][r][c]);
        visit(n.Triple3[s][r][c]);
      }
    }
    SCOPED_TRACE("scale " + std::to_string(s));
    if (s == 5 || s == 6) {
      EXPECT_EQ(highest, 62);
    } else {
      EXPECT_LE(highest, 55);
    }
  }
  EXPECT_EQ(lowest, 12);
  // Row 7, column 7 is step 14, and 24 + 38 is 62.
  EXPECT_EQ(n.DoubleY[5][7][7], 62);
  EXPECT_EQ(n.DoubleY[1][15][7], 12);  // root 24 plus step -7
}

// Two units move a note by 24, so one unit is an octave. With 0 the 12 in DoubleX[1][15][8]
// becomes -12, so the cells must be signed.
TEST(NoteTables, OctaveShiftMovesEveryNote) {
  test::TestProgram a, b;
  a->screen().SetMode(io::ScreenMode::Vga640x480);
  b->screen().SetMode(io::ScreenMode::Vga640x480);
  CalcNotes(*a, 2);
  CalcNotes(*b, 0);
  for (int s = 1; s <= 21; ++s) {
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 64; ++c) {
        ASSERT_EQ(a->notes.Triple2[s][r][c], b->notes.Triple2[s][r][c] + 24);
        if (c < 16) {
          ASSERT_EQ(a->notes.DoubleX[s][r][c], b->notes.DoubleX[s][r][c] + 24);
        }
      }
    }
  }
}

TEST(CalcNotes, ProgressBarCoversFortyTwoCellsInLightBlue) {
  Built b;
  io::Screen& screen = b.t->screen();
  EXPECT_EQ(b.t->state.Scale, ProgramState{}.Scale)
      << "the tables count with a counter of their own";
  EXPECT_EQ(screen.text_colour(), 9);

  EXPECT_EQ(test::Cells(screen, 1, 1, 24), "Calculating the notes...");

  for (int c = 1; c <= 42; ++c) EXPECT_EQ(screen.CellCode(2, c), 178) << "column " << c;
  // No text has reached this cell yet; the check has to come before the # is printed there.
  EXPECT_EQ(screen.CellCode(2, 43), -1);

  // Every ink pixel of the bar is light blue: the growing bar covered the blue one completely.
  const io::Snapshot shot = screen.Capture();
  int ink = 0;
  const int cell_height = shot.height / shot.rows;
  for (int y = cell_height; y < 2 * cell_height; ++y) {
    for (int x = 0; x < 42 * 8; ++x) {
      const int colour = shot.pixels[size_t(y) * shot.width + x];
      if (colour != 0) {
        ++ink;
        ASSERT_EQ(colour, 9) << "pixel " << x << "," << y;
      }
    }
  }
  // Without this a blank row would pass the loop above, which skips unlit pixels.
  EXPECT_GT(ink, 42 * 8);

  // The cursor stands right after the 42nd progress character.
  screen.Print("#", false);
  EXPECT_EQ(screen.CellCode(2, 43), '#');
}

}  // namespace
}  // namespace qel
