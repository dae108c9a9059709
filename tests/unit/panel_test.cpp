#include "ui/panel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "program/banner.h"
#include "program/note_tables.h"
#include "program/status_line_table.h"
#include "program/symmetry.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

// The distance between two pixel rows in a snapshot, used to turn x and y into an index.
constexpr int kWidth = 640;

// The state start-up leaves (a fresh program's), on the 640x480 screen.
void StartState(Program& p) { p.screen().SetMode(io::ScreenMode::Vga640x480); }

using test::Cells;

// The colours of the lit pixels of one 8x8 text cell.
std::set<int> CellInk(const io::Snapshot& shot, int row, int column) {
  std::set<int> ink;
  for (int y = (row - 1) * 8; y < row * 8; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x)
      if (const int c = shot.pixels[y * kWidth + x]; c != 0) ink.insert(c);
  return ink;
}

int Pixel(const io::Snapshot& shot, int x, int y) { return shot.pixels[y * kWidth + x]; }

struct PanelTest : ::testing::Test {
  PanelTest() { StartState(*t); }
  void Draw() { DrawPanel(*t, t->state.Range); }
  io::Screen& screen() { return t->screen(); }
  test::TestProgram t;
};

struct Placed {
  int row, column;
  std::string text;
};

std::string Rule(int n) { return std::string(n, '\xDC'); }

TEST_F(PanelTest, EveryTextStandsAtItsRowAndColumn) {
  Draw();
  // Texts are given with their trailing blanks, because a printed blank and an untouched cell read
  // differently: Cells shows the latter as "~".
  const std::vector<Placed> expected = {
      {2, 65, std::string(kBannerRows[0])},
      {3, 65, std::string(kBannerRows[1])},
      {4, 65, std::string(kBannerRows[2])},
      {5, 65, std::string(kBannerRows[3])},
      {6, 65, Rule(5) + "v3.0a" + Rule(5)},
      {7, 65, "Space: Next"},
      {8, 65, "<CR>: Repeat"},
      {9, 65, "Esc: Quit"},
      {10, 65, "Q: Quit"},
      {11, 65, "W: Write MIDI"},
      {12, 65, "R: Rhythm"},
      {13, 65, "T: Texture"},
      {14, 65, "Y: Y on/off"},
      {15, 65, "I: Improvise"},
      {16, 65, "P: Pause"},
      {17, 65, "S: Staccato"},
      {18, 65, "L: Legato"},
      {19, 65, "X: X on/off"},
      {20, 65, "B: Pause/Begin"},
      {21, 65, "N: Normal"},
      {22, 65, "M: Music toggle"},
      {24, 65, Rule(4) + "Key Pad" + Rule(4)},
      {26, 65, "\x18\x19:     Pitch"},
      {27, 65, "PU/D:   Octave"},
      {28, 65, "H/E:    Tempo"},
      {29, 65, "Lft/Rt: Scale"},
      {31, 65, Rule(1) + "<Ctrl>Key Pad" + Rule(1)},
      {33, 65, "\x18\x19:     CF(1)"},
      {34, 65, "PU/D:   CF(10)"},
      {35, 65, "H/E:    CF(100)"},
      {36, 65, "5:      Trace"},
      {38, 65, Rule(5) + "Status" + Rule(4)},
      {40, 65, "offset =  0 "},
      {41, 65, "Mode =   Normal"},
      {42, 65, "Sym =     1    "},
      {43, 65, "Tempo =  120 "},
      {44, 65, "1 Major      "},
      {45, 65, "Style =  Normal"},
      {46, 65, "Meter = Double"},
      {47, 65, "Texture = No "},
      {49, 65, Rule(15)},
      {51, 65, "CF = 1 ~~~XY"},
      {52, 65, "Mira       "},
  };
  for (const Placed& e : expected) {
    // One cell beyond each text: nothing else stands on the line.
    EXPECT_EQ(Cells(screen(), e.row, e.column, int(e.text.size()) + 1), e.text + "~")
        << "row " << e.row;
  }
  // Nothing in the panel column on the rows the panel leaves empty.
  for (int row : {1, 23, 25, 30, 32, 37, 39, 48, 50, 53, 54, 55, 56, 57, 58, 59, 60})
    EXPECT_EQ(Cells(screen(), row, 63, 18), std::string(18, '~')) << "row " << row;
}

TEST_F(PanelTest, SymLineBlanksTheOldValueAndShowsItsForm) {
  // "Sym =" and blanks to column 79; the value at column 74.
  struct Case {
    int16_t sym;
    std::string shown;
  };
  // Up to 10 the number stands between blanks. From 20 on the tens are shown in angle brackets, so
  // 50 gives "< 5 >" and 100 gives "< 10 >"; 101 does not follow that division and shows 1.
  const Case cases[] = {{1, " 1 "}, {9, " 9 "}, {10, " 10 "}, {20, "< 2 >"}, {50, "< 5 >"},
                        {100, "< 10 >"}, {101, "< 1 >"}};
  for (const Case& c : cases) {
    // All values are drawn on the same screen, so a short one must wipe out a longer one before
    // it, as "< 1 >" does after "< 10 >".
    t->state.Sym = c.sym;
    Draw();
    std::string line = "Sym =          ";
    // Index 9 is column 74, counted from column 65. The replacement keeps the length at 15: "< 10
    // >" fills indices 9 to 14 and ends exactly at column 79.
    line.replace(9, c.shown.size(), c.shown);
    EXPECT_EQ(Cells(screen(), 42, 65, 16), line + "~") << "Sym " << c.sym;
  }
}

TEST_F(PanelTest, ScaleLineHasBareDigits) {
  t->state.Scale = 15;
  Draw();
  EXPECT_EQ(Cells(screen(), 44, 65, 14), "15 HarmonicII~");
  // Drawn over the first scale without clearing: the blanks after "13 #11" have to cover the rest
  // of "HarmonicII".
  t->state.Scale = 21;
  Draw();
  EXPECT_EQ(Cells(screen(), 44, 65, 15), "21 13 #11     ~");
}

TEST_F(PanelTest, StatusLinesShowTheState) {
  ProgramState& s = t->state;
  // A minus sign takes the place of the blank that stands before a number that is not negative, so
  // the line keeps its start: "= -12" against "=  0".
  s.Offset = -12;
  s.ImproviseOn = 1;
  s.Tempo = 40;
  s.StyleText = " Stacc ";
  s.MeterText = "Triple";
  s.TextureText = "Yes";
  s.CF = 1000;
  // The X mark has column 75 and the Y mark column 76. Switched off, X leaves a blank there and Y
  // does not move up.
  s.XOn = 0;
  s.GeneratorName = "Chebyshev";
  Draw();
  EXPECT_EQ(Cells(screen(), 40, 65, 14), "offset = -12 ~");
  EXPECT_EQ(Cells(screen(), 41, 65, 16), "Mode =   Improv~");
  EXPECT_EQ(Cells(screen(), 43, 65, 13), "Tempo =  40 ~");
  EXPECT_EQ(Cells(screen(), 45, 65, 16), "Style =  Stacc ~");
  EXPECT_EQ(Cells(screen(), 46, 65, 15), "Meter = Triple~");
  EXPECT_EQ(Cells(screen(), 47, 65, 14), "Texture = Yes~");
  EXPECT_EQ(Cells(screen(), 51, 65, 13), "CF = 1000  Y~");
  EXPECT_EQ(Cells(screen(), 52, 65, 12), "Chebyshev  ~");
}

TEST_F(PanelTest, RulesAreBlueTitlesLightRedTextWhite) {
  Draw();
  const io::Snapshot shot = screen().Capture();
  struct Header {
    int row, before, title, after;
  };
  for (const Header h : {Header{6, 5, 5, 5}, Header{24, 4, 7, 4}, Header{31, 1, 13, 1},
                         Header{38, 5, 6, 4}, Header{49, 15, 0, 0}}) {
    int column = 65;
    for (int i = 0; i < h.before; ++i, ++column)
      EXPECT_EQ(CellInk(shot, h.row, column), std::set<int>{1}) << h.row << "," << column;
    for (int i = 0; i < h.title; ++i, ++column) {
      if (screen().CellCode(h.row, column) == ' ') continue;
      EXPECT_EQ(CellInk(shot, h.row, column), std::set<int>{12}) << h.row << "," << column;
    }
    for (int i = 0; i < h.after; ++i, ++column)
      EXPECT_EQ(CellInk(shot, h.row, column), std::set<int>{1}) << h.row << "," << column;
  }
  // The lower-half block lights the lower four pixel rows of its cell only.
  EXPECT_EQ(Pixel(shot, 512, 5 * 8 + 3), 0);
  EXPECT_EQ(Pixel(shot, 512, 5 * 8 + 4), 1);
  EXPECT_EQ(CellInk(shot, 2, 71), std::set<int>{15});  // the banner's "T"
  for (int row : {7, 22, 26, 33, 40, 47, 51, 52})
    EXPECT_EQ(CellInk(shot, row, 65), std::set<int>{15}) << "row " << row;
  EXPECT_EQ(screen().text_colour(), 15);
}

TEST_F(PanelTest, FramesOutlineTheDrawingAreaAndThePanel) {
  screen().SetMode(io::ScreenMode::Vga640x480);
  screen().ResetViewport();
  for (int x = 0; x < 640; x += 7) screen().SetPixel(x, 100, 4);  // left over from a drawing
  Draw();
  const io::Snapshot shot = screen().Capture();
  for (int y = 0; y < 480; ++y) {
    for (int x : {0, 500, 502, 639}) EXPECT_EQ(Pixel(shot, x, y), 9) << x << "," << y;
    EXPECT_EQ(Pixel(shot, 501, y), 0) << y;
    if (y >= 1 && y <= 478) {
      for (int x : {1, 499, 503, 638}) EXPECT_EQ(Pixel(shot, x, y), 8) << x << "," << y;
    }
  }
  for (int x = 0; x < 640; ++x) {
    if (x == 501) continue;
    EXPECT_EQ(Pixel(shot, x, 0), 9) << x;
    EXPECT_EQ(Pixel(shot, x, 479), 9) << x;
    if (x >= 1 && x <= 499) {
      EXPECT_EQ(Pixel(shot, x, 1), 8) << x;
      EXPECT_EQ(Pixel(shot, x, 478), 8) << x;
    }
  }
  // Inside the inner outline the drawing area is black again.
  for (int y = 2; y <= 477; ++y)
    for (int x = 2; x <= 498; ++x) ASSERT_EQ(Pixel(shot, x, y), 0) << x << "," << y;
}

TEST_F(PanelTest, PlotWindowRunsFromMinusRangeToRangeWithYUp) {
  t->state.Range = 3.5f;
  Draw();
  const float r = 3.5f;
  screen().SetPixel(-r, r, 14);
  screen().SetPixel(r, -r, 13);
  screen().SetPixel(0, 0, 12);
  screen().SetPixel(r * 1.01f, 0, 11);  // outside: clipped
  const io::Snapshot shot = screen().Capture();
  EXPECT_EQ(Pixel(shot, 0, 0), 14);
  EXPECT_EQ(Pixel(shot, 500, 479), 13);
  EXPECT_EQ(Pixel(shot, 250, 240), 12);
  EXPECT_EQ(Pixel(shot, 501, 240), 0);
  EXPECT_EQ(Pixel(shot, 502, 240), 9);
}

TEST_F(PanelTest, ZeroRangeKeepsAWindowCentredOnTheOrigin) {
  t->state.Range = 0;
  Draw();
  screen().SetPixel(0, 0, 12);
  screen().SetPixel(1, 0, 11);  // far outside a tiny window
  const io::Snapshot shot = screen().Capture();
  EXPECT_EQ(Pixel(shot, 250, 240), 12);
  for (int x = 2; x <= 498; ++x) EXPECT_NE(Pixel(shot, x, 240), 11) << x;
}

TEST_F(PanelTest, HiddenPanelLeavesOnlyCfAndGeneratorLines) {
  Draw();  // the panel as it was before hiding
  screen().Locate(56, 65);
  screen().Print("Midi", false);
  t->state.PanelHidden = 1;
  t->state.YOn = 0;
  screen().SetTextColour(15);
  Draw();
  const io::Snapshot shot = screen().Capture();
  for (int row = 1; row <= 60; ++row) {
    if (row == 51 || row == 52) continue;
    EXPECT_EQ(Cells(screen(), row, 1, 80), std::string(80, '~')) << "row " << row;
  }
  EXPECT_EQ(Cells(screen(), 51, 65, 13), "CF = 1 ~~~X ~");
  EXPECT_EQ(Cells(screen(), 52, 65, 12), "Mira       ~");
  // Light grey inside the light-blue edge; column 501 and the strip black but for the two lines.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x <= 500; ++x) {
      const bool edge = x == 0 || x == 500 || y == 0 || y == 479;
      ASSERT_EQ(Pixel(shot, x, y), edge ? 9 : 7) << x << "," << y;
    }
    const bool text_row = y >= 50 * 8 && y < 52 * 8;
    if (text_row) continue;
    for (int x = 501; x < 640; ++x) ASSERT_EQ(Pixel(shot, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(CellInk(shot, 51, 65), std::set<int>{15});
  // The plot window is the same as with the panel shown.
  screen().SetPixel(-22, 22, 14);
  EXPECT_EQ(screen().Capture().pixels[0], 14);
}

TEST_F(PanelTest, HiddenPanelKeepsTheTextColourOfTheLastShownPanel) {
  t->state.PanelHidden = 1;
  // Differs from the 15 a shown panel leaves, so the check can tell a kept colour from one that
  // was set again.
  screen().SetTextColour(14);
  Draw();
  EXPECT_EQ(screen().text_colour(), 14);
  EXPECT_EQ(CellInk(screen().Capture(), 51, 65), std::set<int>{14});
}

// With the panel hidden a drawing may be a few reads long: the next one starts from the same screen
// as a fresh hidden panel, and that costs what the last drawing changed, not a fill of the area.
TEST_F(PanelTest, HiddenPanelPutsBackOnlyWhatTheLastDrawingChanged) {
  Draw();
  t->state.PanelHidden = 1;
  Draw();
  Draw();
  // A short drawing: points, the coordinate lines in the strip, text in the drawing area.
  for (int i = 0; i < 20; ++i) screen().SetPixel(-10 + i, 3 * i - 20, 0);
  screen().Locate(54, 65);
  screen().Print("x = 0.123456", false);
  screen().Locate(20, 10);
  screen().Print("over the drawing", false);
  const uint64_t before = screen().bulk_pixels_written();
  Draw();
  const uint64_t written = screen().bulk_pixels_written() - before;
  // The points, the strip's lines and the text again: a small part of the 501x480 area.
  EXPECT_LT(written, uint64_t(501 * 480 / 20));

  test::TestProgram fresh;
  StartState(*fresh);
  fresh->state.PanelHidden = 1;
  DrawPanel(*fresh, fresh->state.Range);
  const io::Snapshot got = screen().Capture(), want = fresh->screen().Capture();
  EXPECT_EQ(got.cells, want.cells);
  EXPECT_TRUE(got.pixels == want.pixels);
}

TEST_F(PanelTest, ShowingAgainDrawsTheWholePanelOverTheStrip) {
  Draw();
  const io::Snapshot first = screen().Capture();
  t->state.PanelHidden = 1;
  Draw();
  t->state.PanelHidden = 0;
  Draw();
  const io::Snapshot again = screen().Capture();
  EXPECT_EQ(again.cells, first.cells);
  EXPECT_EQ(again.pixels, first.pixels);
}

TEST_F(PanelTest, DrawingTwiceGivesTheSameScreen) {
  Draw();
  const io::Snapshot first = screen().Capture();
  EXPECT_EQ(first.rows, 60);
  screen().SetPixel(10, 10, 5);  // a point of the drawing, cleared by the second call
  Draw();
  const io::Snapshot second = screen().Capture();
  EXPECT_EQ(second.rows, 60);
  EXPECT_EQ(second.cells, first.cells);
  EXPECT_EQ(second.pixels, first.pixels);
}

// The frame, the keys and the drawing area are drawn once and then only mended where something
// was drawn over them: whatever it was, the screen comes out as a first drawing's.
TEST_F(PanelTest, WhateverWasDrawnOverThePanelTheNextDrawingIsWhole) {
  struct Case {
    const char* what;
    void (*draw_over)(io::Screen& s);
  };
  const Case cases[] = {
      {"a point on the frame", [](io::Screen& s) {
         s.ResetViewport();
         s.ResetWindow();
         s.SetPixel(503, 200, 4);
       }},
      {"text over the keys", [](io::Screen& s) {
         s.Locate(12, 66);
         s.Print("xyz", false);
       }},
      {"a box over the rule of row 49", [](io::Screen& s) {
         s.ResetViewport();
         s.ResetWindow();
         s.Box(600, 385, 620, 390, 2);
       }},
      {"points in the drawing area and on its frame", [](io::Screen& s) {
         for (int i = -22; i <= 22; ++i) s.SetPixel(i, i * 0.9, 6);
         s.SetPixel(-22, 22, 6);
       }},
      {"a cleared screen", [](io::Screen& s) { s.ClearScreen(); }},
  };
  test::TestProgram fresh;
  StartState(*fresh);
  DrawPanel(*fresh, fresh->state.Range);
  const io::Snapshot want = fresh->screen().Capture();
  for (const Case& c : cases) {
    Draw();
    Draw();  // the parts are known to be shown now
    c.draw_over(screen());
    Draw();
    const io::Snapshot got = screen().Capture();
    EXPECT_EQ(got.cells, want.cells) << c.what;
    EXPECT_TRUE(got.pixels == want.pixels) << c.what;
  }
}

// The status lines are left as they are before a drawing only while writing them again would
// change nothing: after any value they show changed, or anything was drawn over them, the screen
// comes out as a first drawing's with that state.
TEST_F(PanelTest, StatusLinesAreLeftAsTheyAreOnlyWhileTheyWouldNotChange) {
  struct Case {
    const char* what;
    void (*change)(ProgramState& s);         // or nothing
    void (*draw_over)(io::Screen& s);  // or nothing
  };
  const Case cases[] = {
      {"nothing", nullptr, nullptr},
      {"the offset", [](ProgramState& s) { s.Offset = -32768; }, nullptr},
      {"the mode", [](ProgramState& s) { s.ImproviseOn = 1; }, nullptr},
      {"the symmetry", [](ProgramState& s) { s.Sym = 60; }, nullptr},
      {"the tempo", [](ProgramState& s) { s.Tempo = 255; }, nullptr},
      {"the scale", [](ProgramState& s) { s.Scale = 21; }, nullptr},
      {"the style", [](ProgramState& s) { s.StyleText = "Legato"; }, nullptr},
      {"the meter", [](ProgramState& s) { s.MeterText = "Double"; }, nullptr},
      {"the texture", [](ProgramState& s) { s.TextureText = "On"; }, nullptr},
      {"CF", [](ProgramState& s) { s.CF = 1234; }, nullptr},
      {"the X mark", [](ProgramState& s) { s.XOn = 1 - s.XOn; }, nullptr},
      {"the Y mark", [](ProgramState& s) { s.YOn = 1 - s.YOn; }, nullptr},
      {"the generator", [](ProgramState& s) { s.GeneratorName = "Duffing"; }, nullptr},
      {"text over the tempo line", nullptr, [](io::Screen& s) {
         s.Locate(43, 66);
         s.Print("xyz", false);
       }},
      {"a point on the generator line", nullptr, [](io::Screen& s) {
         s.ResetViewport();
         s.ResetWindow();
         s.SetPixel(520, 410, 4);
       }},
      {"a cleared screen", nullptr, [](io::Screen& s) { s.ClearScreen(); }},
  };
  for (const Case& c : cases) {
    test::TestProgram t;
    StartState(*t);
    DrawPanel(*t, t->state.Range);
    DrawPanel(*t, t->state.Range);  // the lines are known to be shown now
    if (c.change) c.change(t->state);
    if (c.draw_over) c.draw_over(t->screen());
    DrawPanel(*t, t->state.Range);
    test::TestProgram fresh;
    StartState(*fresh);
    if (c.change) c.change(fresh->state);
    DrawPanel(*fresh, fresh->state.Range);
    const io::Snapshot got = t->screen().Capture(), want = fresh->screen().Capture();
    EXPECT_EQ(got.cells, want.cells) << c.what;
    EXPECT_TRUE(got.pixels == want.pixels) << c.what;
  }
}

// States that give every status line each of its text lengths: the numbers at their extremes
// and in between, every symmetry mode and every scale.
std::vector<ProgramState> StatusSamples() {
  test::TestProgram t;
  StartState(*t);
  std::vector<ProgramState> samples;
  const auto add = [&](auto change) {
    samples.push_back(t->state);
    change(samples.back());
  };
  for (const int16_t n : {-32768, -10000, -1000, -100, -10, -1, 0, 1, 9, 10, 99, 100, 999, 1000,
                          9999, 10000, 32767}) {
    add([n](ProgramState& s) {
      s.Offset = s.ImproviseOn = s.Sym = s.Tempo = s.Scale = s.CF = s.XOn = s.YOn = n;
    });
  }
  for (const SymmetryMode& mode : kSymmetryModes) add([&](ProgramState& s) { s.Sym = mode.sym; });
  for (int16_t scale = 1; scale <= kScaleCount; ++scale)
    add([scale](ProgramState& s) { s.Scale = scale; });
  return samples;
}

// A point drawn on the status line's cell at (row, column) after the panel took its lines as
// shown: the next drawing puts back what a first drawing of that state shows.
void ExpectMendedAfterDrawingOver(const ProgramState& state, int row, int column) {
  test::TestProgram t, fresh;
  for (test::TestProgram* each : {&t, &fresh}) {
    StartState(**each);
    (*each)->state = state;
  }
  DrawPanel(*t, state.Range);
  DrawPanel(*t, state.Range);  // the lines are known to be shown now
  t->screen().ResetViewport();
  t->screen().ResetWindow();
  t->screen().SetPixel((column - 1) * 8 + 3, (row - 1) * 8 + 3, 4);
  DrawPanel(*t, state.Range);
  DrawPanel(*fresh, state.Range);
  const io::Snapshot got = t->screen().Capture(), want = fresh->screen().Capture();
  EXPECT_EQ(got.cells, want.cells) << "drawn over at column " << column;
  EXPECT_TRUE(got.pixels == want.pixels) << "drawn over at column " << column;
}

template <typename Line>
void ExpectWithinItsPlace(const Line& line, const std::vector<ProgramState>& samples) {
  SCOPED_TRACE("the status line at row " + std::to_string(line.row) + ", column " +
               std::to_string(line.column));
  EXPECT_LE(line.column + line.width - 1, io::Screen::kColumns);
  std::vector<std::string> texts;
  if constexpr (std::tuple_size_v<typename Line::Values> != 0) {
    for (const ProgramState& s : samples) texts.push_back(line.Text(s));
  } else if constexpr (std::is_same_v<decltype(line.text), std::string (*)(float)>) {
    for (const float v : {-99.99999f, -1.5f, 0.0f, 0.25f, 999.999f})
      texts.push_back(line.text(v));
  } else {
    for (const bool recording : {false, true}) texts.push_back(line.text(recording));
  }
  std::set<size_t> lengths;
  for (const std::string& text : texts) {
    EXPECT_LE(text.size(), size_t(line.width)) << '"' << text << '"';
    lengths.insert(text.size());
  }
  EXPECT_EQ(*lengths.rbegin(), size_t(line.width)) << "the longest text fills the width";
  if (line.go == StatusGo::kOnItsOwn) return;
  // Watched where each of its lengths ends.
  for (size_t i = 0; i < samples.size(); ++i) {
    if (lengths.erase(texts[i].size()) == 1)
      ExpectMendedAfterDrawingOver(samples[i], line.row, line.column + int(texts[i].size()) - 1);
  }
}

// Every line of the status table: its texts stay within its width on its row, the longest fills
// it, and a line written before every drawing is watched as far as any of its texts reaches.
TEST(StatusLineTable, EveryLineStaysWithinItsPlaceAndIsWatchedThere) {
  const std::vector<ProgramState> samples = StatusSamples();
  std::apply([&](const auto&... line) { (ExpectWithinItsPlace(line, samples), ...); },
             kStatusLines);
}

// A drawing that leaves the status lines as they are leaves the cursor where writing them would:
// whatever is printed next stands where it would after a first drawing.
TEST(StatusLineTable, LinesLeftAsTheyAreLeaveTheCursorWhereWritingThemWould) {
  for (const ProgramState& state : StatusSamples()) {
    test::TestProgram t, fresh;
    for (test::TestProgram* each : {&t, &fresh}) {
      StartState(**each);
      (*each)->state = state;
    }
    DrawPanel(*t, state.Range);
    DrawPanel(*t, state.Range);  // leaves them as they are
    DrawPanel(*fresh, state.Range);
    t->screen().Print("#", false);
    fresh->screen().Print("#", false);
    EXPECT_EQ(t->screen().Capture().cells, fresh->screen().Capture().cells)
        << "offset " << state.Offset << ", generator " << state.GeneratorName.str();
  }
}

TEST_F(PanelTest, ClearsTheDrawingAreaTextButNotThePanelLines) {
  Draw();
  screen().Locate(15, 15);
  screen().Print("Hit any key to start from the begining", false);
  // Row 54 stands in the panel's column but below its last line. A shown panel must leave such
  // text alone, while text in the drawing area goes.
  screen().Locate(54, 65);
  screen().Print("x =   1.500000", false);
  Draw();
  EXPECT_EQ(Cells(screen(), 15, 15, 38), std::string(38, '~'));
  EXPECT_EQ(Cells(screen(), 54, 65, 14), "x =   1.500000");
}

}  // namespace
}  // namespace qel
