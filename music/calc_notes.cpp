/*
 * Fills the two- and three-voice note tables of each scale by computing one part and mirroring the
 * rest, so the order of the steps matters. StepTable extends a scale's eight offsets, and
 * CalcNotes shifts the first eight steps by octaves into the base notes the builders share. The
 * bar gains one cell after each half of the triple tables.
 */
#include "music/calc_notes.h"

#include <string>

#include "machine/vga_palette.h"
#include "program/program.h"

namespace qel {

namespace {

constexpr char kShadeBlock = static_cast<char>(178);
constexpr int kBarCells = 2 * kScaleCount;

// Scale steps -7..14 of one scale, continued by octaves with period 7.
class StepTable {
 public:
  // Steps 0 to 7 must come first, as both other loops read them: step 8 is step 1 plus 12, step -1
  // is step 6 minus 12.
  explicit StepTable(const std::array<int16_t, 8>& offsets) {
    for (int i = 0; i <= 7; ++i) at(i) = offsets[i];
    for (int i = -1; i >= -7; --i) at(i) = static_cast<int16_t>(at(i + 7) - 12);
    for (int i = 8; i <= 14; ++i) at(i) = static_cast<int16_t>(at(i - 7) + 12);
  }
  int16_t operator()(int i) const { return steps_[i + 7]; }

 private:
  int16_t& at(int i) { return steps_[i + 7]; }
  std::array<int16_t, 22> steps_{};
};

void StartProgressBar(io::Screen& screen) {
  screen.Locate(1, 1);
  screen.Print("Calculating the notes...", true);
  screen.SetTextColour(io::kBlue);
  screen.Locate(2, 1);
  screen.Print(std::string(kBarCells, kShadeBlock), false);
  // The cursor then returns to the bar's start, so that CalcNotes prints its lighter cells over
  // this one.
  screen.SetTextColour(io::kLightBlue);
  screen.Locate(2, 1);
}

// In the left half x follows the row, while y rises with row plus column down to row 7 and falls
// from row 8 on; the right half mirrors it with the voices swapped. The step index spans -7 (row
// 15, column 7) to 14 (row 7, column 7), exactly what StepTable holds.
void BuildDouble(NoteTables& t, int s, const StepTable& step, const std::array<int16_t, 8>& base) {
  auto& dx = t.DoubleX[s];
  auto& dy = t.DoubleY[s];
  // Both voices of one cell are mirrored before the next cell.
  auto mirror_right_half = [&](int r) {
    for (int c = 8; c <= 15; ++c) {
      dx[r][c] = dy[r][15 - c];
      dy[r][c] = dx[r][15 - c];
    }
  };
  for (int r = 0; r <= 7; ++r) {
    for (int c = 0; c <= 7; ++c) {
      dx[r][c] = base[r];
      dy[r][c] = static_cast<int16_t>(base[0] + step(c + r));
    }
  }
  for (int r = 0; r <= 7; ++r) mirror_right_half(r);
  for (int r = 8; r <= 15; ++r) {
    for (int c = 0; c <= 7; ++c) {
      dx[r][c] = dx[15 - r][c];
      dy[r][c] = static_cast<int16_t>(base[0] + step(15 - r - c));
    }
  }
  for (int r = 8; r <= 15; ++r) mirror_right_half(r);
}

// Voice 1 holds a base note for eight columns, voice 2 follows the row, voice 3 cycles through the
// first four: column 11 gives base[1], base[r], base[3].
void BuildTripleFirstHalf(NoteTables& t, int s, const std::array<int16_t, 8>& base) {
  for (int c = 0; c <= 63; ++c) {
    for (int r = 0; r <= 7; ++r) {
      t.Triple1[s][r][c] = base[c / 8];
      t.Triple2[s][r][c] = base[r];
      t.Triple3[s][r][c] = base[c % 4];
    }
  }
}

// Rows 8 to 15 mirror rows 7 to 0 with voices 1 and 3 swapped.
void BuildTripleSecondHalf(NoteTables& t, int s) {
  for (int c = 0; c <= 63; ++c) {
    for (int r = 8; r <= 15; ++r) {
      t.Triple1[s][r][c] = t.Triple3[s][15 - r][c];
      t.Triple2[s][r][c] = t.Triple2[s][15 - r][c];
      t.Triple3[s][r][c] = t.Triple1[s][15 - r][c];
    }
  }
}

}  // namespace

void CalcNotes(Program& p, int16_t OctaveShift) {
  io::Screen& screen = p.screen();
  StartProgressBar(screen);
  const std::string one_cell(1, kShadeBlock);

  // The note tables count scales from 1, kScales from 0.
  for (int16_t scale = 1; scale <= kScaleCount; ++scale) {
    const std::array<int16_t, 8>& offsets = kScales[scale - 1].offsets;
    const StepTable step(offsets);
    std::array<int16_t, 8> base{};
    for (int i = 0; i <= 7; ++i) base[i] = static_cast<int16_t>(step(i) + 12 * OctaveShift);

    BuildDouble(p.notes, scale, step, base);
    BuildTripleFirstHalf(p.notes, scale, base);
    screen.Print(one_cell, false);
    BuildTripleSecondHalf(p.notes, scale);
    screen.Print(one_cell, false);
  }
}

}  // namespace qel
