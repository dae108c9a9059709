#include "music/note_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "music/midi_writer.h"
#include "music/calc_notes.h"
#include "program/note_tables.h"
#include "tests/support/files.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

// A program in the state start-up leaves, music on, every music string recorded.
struct Player {
  explicit Player(const std::string& keys = "") : t(keys) {
    t.SetPlotWindow(22);
    CalcNotes(*t, 2);
    t->screen().SetTextRows(60);  // the panel's grid, as every drawing has it
    ProgramState& s = t->state;
    s.MusicOn = 1;
    SetBands(*t, s.Range);
    TempoInit(*t);
    t->sys.music().SetListener([this](const std::string& line) { sent.push_back(line); });
  }
  // The coordinate of the centre of band b.
  float Centre(int b) { return t->state.BandLow + b * t->state.BandWidth; }
  std::vector<std::string> Play(float x, float y) {
    sent.clear();
    PlayPoint(*t, x, y, t->state.Scale);
    return sent;
  }
  std::string Row(int row) { return test::TrimmedCells(t->screen(), row, 65, 16); }
  // Seeds the random source so that its next draw satisfies the test.
  void SeedNextDraw(const std::function<bool(float)>& wanted) {
    for (uint64_t seed = 0; seed < 100000; ++seed) {
      RandomSource probe;
      probe.Seed(seed);
      if (wanted(probe.Next())) {
        t->random.Seed(seed);
        return;
      }
    }
    FAIL() << "no seed gives the draw";
  }
  int WhitePixels() {
    const io::Snapshot shot = t->screen().Capture();
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x <= 500; ++x) n += shot.pixels[size_t(y) * shot.width + x] == 15;
    return n;
  }

  test::TestProgram t;
  std::vector<std::string> sent;
};

using Strings = std::vector<std::string>;

std::vector<std::string> NoteLines(const std::string& file) {
  std::vector<std::string> on;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.find(" On ") != std::string::npos) on.push_back(line);
  return on;
}

TEST(TempoInit, SetsTheStartingState) {
  test::TestProgram t;
  Strings sent;
  t->sys.music().SetListener([&](const std::string& line) { sent.push_back(line); });
  TempoInit(*t);
  EXPECT_EQ(t->state.Tempo, 120);
  EXPECT_EQ(sent, (Strings{"T =120", "MF L16 mn"}));
}

TEST(Bands, EdgesAndCentreForEveryGeneratorRange) {
  for (float range : {22.0f, 1.0f, 5.0f, 6.0f, 3.0f, 2.0f, 20.0f, 10.0f}) {
    SCOPED_TRACE("Range " + std::to_string(range));
    test::TestProgram t;
    SetBands(*t, range);
    const float low = t->state.BandLow, width = t->state.BandWidth;
    EXPECT_EQ(BandIndex(-range, low, width), 0);
    EXPECT_EQ(BandIndex(range, low, width), 15);
    EXPECT_EQ(BandIndex(0.0f, low, width), 7);
    EXPECT_LT((0.0 - low) / width, 7.5);  // just below; in single precision it would be 7.5
  }
}

TEST(Bands, HalvesGoToEvenAndOutsidersToTheNearestBand) {
  struct Case {
    float coord, low, width;
    int band;  // -1: not a number
  };
  const std::vector<Case> cases = {
      {2.5f, 0, 1, 2},      {3.5f, 0, 1, 4},     {3.49f, 0, 1, 3},   {-0.5f, 0, 1, 0},
      {14.5f, 0, 1, 14},    {-3.0f, 0, 1, 0},    {18.2f, 0, 1, 15},  {-1e30f, 0, 1, 0},
      {INFINITY, 0, 1, 15}, {-INFINITY, 0, 1, 0}, {NAN, 0, 1, -1},   {1, NAN, 1, -1},
      // A window of no width (a Range of 0).
      {0, 0, 0, 0},         {0.001f, 0, 0, 15},  {-0.001f, 0, 0, 0}, {NAN, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("coord " + std::to_string(c.coord) + " low " + std::to_string(c.low) +
                 " width " + std::to_string(c.width));
    const auto band = BandIndex(c.coord, c.low, c.width);
    if (c.band < 0) {
      EXPECT_FALSE(band.has_value());
    } else {
      ASSERT_TRUE(band.has_value());
      EXPECT_EQ(*band, c.band);
    }
  }
}

TEST(PlayPoint, DoubleRhythmLooksUpColumnByXAndRowByY) {
  Player p;
  p.t->state.Offset = 5;
  // Row 8 of the major scale: DoubleX 36 in columns 0..7; DoubleY descends 36, 35, 33, 31, ...
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=41", "n=36"}));
  // Column 12, row 0: DoubleX 29, DoubleY the root 24.
  EXPECT_EQ(p.Play(p.Centre(12), p.Centre(0)), (Strings{"n=34", "n=29"}));
}

TEST(PlayPoint, CompressionFactorThreeSoundsEveryThirdCall) {
  Player p;
  p.t->state.CF = 3;
  p.t->state.CfCount = 0;
  std::vector<int> sounding;
  for (int call = 1; call <= 7; ++call)
    if (!p.Play(1, 1).empty()) sounding.push_back(call);
  EXPECT_EQ(sounding, (std::vector<int>{3, 6}));
  EXPECT_EQ(p.t->state.CfCount, 1);
}

TEST(PlayPoint, BothVoicesOffStillShowsAndTraces) {
  Player p;
  ProgramState& s = p.t->state;
  s.XOn = 0;
  s.YOn = 0;
  s.TraceOn = 1;
  const int white_before = p.WhitePixels();
  RandomSource expected = p.t->random;
  expected.Next();
  EXPECT_TRUE(p.Play(1.5f, -2.25f).empty());
  EXPECT_EQ(p.Row(54), "x =   1.500000");
  EXPECT_EQ(p.Row(55), "y =  -2.250000");
  EXPECT_GT(p.WhitePixels(), white_before);
  // The random number is drawn for a sounding point even when nothing sounds.
  EXPECT_EQ(p.t->random.Next(), expected.Next());
}

TEST(PlayPoint, NoTraceWithoutTraceOn) {
  Player p;
  p.t->state.TraceOn = 0;
  const int white_before = p.WhitePixels();
  p.Play(1.5f, -2.25f);
  EXPECT_EQ(p.WhitePixels(), white_before);
}

TEST(PlayPoint, CoordinatesAreCutAtTheSixthDecimal) {
  struct Case {
    float v;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {1.5f, "  1.500000"},       {0.1234567f, "  0.123456"}, {-0.0000001f, " -0.000001"},
      {-21.999999f, "-21.999999"}, {0, "  0.000000"},         {150.25f, "150.250000"},
      {1234.5f, "%1234.500000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Player p;
    p.Play(c.v, c.v);
    EXPECT_EQ(p.Row(54), "x = " + c.shown);
    EXPECT_EQ(p.Row(55), "y = " + c.shown);
  }
}

struct FlourishCase {
  const char* name;
  int16_t rhythm, improvise, music;
  std::function<bool(float)> draw;
  Strings expected;
};

TEST(PlayPoint, FlourishesByTheRandomDraw) {
  const auto low = [](float r) { return r <= 0.05f; };
  const auto middle = [](float r) { return r > 0.05f && r <= 0.1f; };
  const auto high = [](float r) { return r > 0.1f; };
  // Column 3, row 8 of the major scale: x 36, y 31; triple 29, 36, 24.
  const Strings xy = {"n=36", "n=31"};
  const Strings triple = {"n=29", "n=36", "n=24"};
  auto cat = [](std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::vector<FlourishCase> cases = {
      {"double, low draw", 2, 1, 1, low, cat({{"l48"}, xy, xy, xy, {"l16"}})},
      {"double, middle draw", 2, 1, 1, middle, cat({{"L32"}, xy, xy, {"l16"}})},
      {"double, high draw", 2, 1, 1, high, xy},
      {"double, not improvising", 2, 0, 1, low, xy},
      {"double, music off", 2, 1, 0, low, {"l48", "l16"}},
      {"triple, low draw", 3, 1, 1, low, cat({{"L48"}, triple, triple, {"l24"}})},
      {"triple, middle draw", 3, 1, 1, middle, cat({{"L48"}, triple, triple, {"l24"}})},
      {"triple, high draw", 3, 1, 1, high, triple},
      {"triple, not improvising", 3, 0, 1, low, triple},
      {"triple, music off", 3, 1, 0, low, {}},
  };
  for (const FlourishCase& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    p.t->state.Rhythm = c.rhythm;
    p.t->state.ImproviseOn = c.improvise;
    p.t->state.MusicOn = c.music;
    p.SeedNextDraw(c.draw);
    EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), c.expected);
  }
}

TEST(PlayPoint, OutsideTheWindowTakesTheNearestBand) {
  Player p;
  p.t->state.Rhythm = 3;
  const float r = p.t->state.Range;
  // Column 15: Triple1 and Triple3 of row 0 are 26 and 29; row 15 has them exchanged.
  EXPECT_EQ(p.Play(1.3f * r, -1.2f * r), (Strings{"n=26", "n=24", "n=29"}));
  EXPECT_EQ(p.Play(1.42f * r, 1.1f * r), (Strings{"n=29", "n=24", "n=26"}));
  EXPECT_EQ(p.Play(-1.2f * r, -5 * r), (Strings{"n=24", "n=24", "n=24"}));
  // A later, larger Range without new bands: still clamped.
  EXPECT_EQ(p.Play(1e30f, 3 * r), (Strings{"n=29", "n=24", "n=26"}));
}

TEST(PlayPoint, ACoordinateThatIsNotANumberSoundsAndShowsNothing) {
  for (bool x_is_nan : {true, false}) {
    SCOPED_TRACE(x_is_nan ? "x" : "y");
    Player p;
    p.t->state.TraceOn = 1;
    p.Play(1.5f, 1.5f);
    const int white = p.WhitePixels();
    const RandomSource before = p.t->random;
    const float x = x_is_nan ? NAN : 2.0f, y = x_is_nan ? 2.0f : NAN;
    EXPECT_TRUE(p.Play(x, y).empty());
    EXPECT_EQ(p.Row(54), "x =   1.500000");
    EXPECT_EQ(p.Row(55), "y =   1.500000");
    EXPECT_EQ(p.WhitePixels(), white);
    RandomSource copy = before;
    EXPECT_EQ(p.t->random.Next(), copy.Next());
  }
}

TEST(PlayPoint, ARangeOfZeroStillFindsBands) {
  Player p;
  SetBands(*p.t, 0);
  p.t->state.Range = 0;
  p.t->state.Rhythm = 3;
  EXPECT_EQ(p.Play(0, 0), (Strings{"n=24", "n=24", "n=24"}));   // the centre of band 0
  EXPECT_EQ(p.Play(1, -1), (Strings{"n=26", "n=24", "n=29"}));  // column 15, row 0
  EXPECT_EQ(p.Play(1, 1), (Strings{"n=29", "n=24", "n=26"}));   // column 15, row 15
}

TEST(PlayPoint, NotesAbovePlayableAreRefusedAndTheRestGoesOn) {
  const test::InTempFolder folder;  // recordings go to the working folder
  Player p;
  ProgramState& s = p.t->state;
  s.Scale = 5;
  s.Offset = 24;
  MidiOpen(*p.t, 0, "HarmonicI  ", "t");
  s.MidiOn = 1;
  // Column 7, row 7 of scale 5: x 50, y 62.
  EXPECT_EQ(p.Play(p.Centre(7), p.Centre(7)), (Strings{"n=74", "n=86 refused"}));
  EXPECT_EQ(p.Play(p.Centre(0), p.Centre(0)), (Strings{"n=48", "n=48"}));
  MidiClose(*p.t);
  const auto notes = NoteLines(folder.Read("TXT2MIDI.000"));
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_NE(notes[0].find("n=110 "), std::string::npos);
  EXPECT_NE(notes[1].find("n=110 "), std::string::npos);
  EXPECT_NE(notes[2].find("n=84 "), std::string::npos);
  EXPECT_NE(notes[3].find("n=72 "), std::string::npos);
}

TEST(PlayPoint, RecordsDoubleRhythmVoicesAndNothingInTriple) {
  const test::InTempFolder folder;  // recordings go to the working folder
  Player p;
  ProgramState& s = p.t->state;
  s.MusicOn = 0;
  MidiOpen(*p.t, 0, "Major      ", "t");
  s.MidiOn = 1;
  EXPECT_TRUE(p.Play(p.Centre(3), p.Centre(8)).empty());  // x 36, y 31: recorded 72 and 55
  s.XOn = 0;
  p.Play(p.Centre(3), p.Centre(8));  // the y voice alone
  s.XOn = 1;
  s.Rhythm = 3;
  s.MusicOn = 1;
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)).size(), 3u);
  MidiClose(*p.t);
  const auto notes = NoteLines(folder.Read("TXT2MIDI.000"));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], " 0  On ch=2 n=72 v=64\r");
  EXPECT_EQ(notes[1], " 30  On ch=2 n=55 v=64\r");
  EXPECT_EQ(notes[2], " 60  On ch=2 n=55 v=64\r");
}

TEST(PlayPoint, AScaleOutsideTheTablesSoundsNothing) {
  Player p;
  for (int16_t scale : {int16_t{0}, int16_t{22}, int16_t{-3}}) {
    p.sent.clear();
    PlayPoint(*p.t, 1, 1, scale);
    EXPECT_TRUE(p.sent.empty()) << scale;
  }
}

// The key is read before the notes and handled after them: X turns the x voice off only once this
// call's notes have sounded.
TEST(PlayPoint, KeyIsHandledAfterTheNotes) {
  Player p("X");
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=36", "n=31"}));
  EXPECT_EQ(p.t->state.XOn, 0);
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=31"}));
}

// A key that arrives while a call's notes are sounding is read by the next call, at its start:
// that call's notes still sound with the old state, and the key acts after them.
TEST(PlayPoint, KeyPressedDuringTheNotesIsReadByTheNextCall) {
  Player p("wait:100 X");  // due 0.1 s in, while the first point's 0.25 s of notes sound
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=36", "n=31"}));
  EXPECT_EQ(p.t->state.XOn, 1);
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=36", "n=31"}));
  EXPECT_EQ(p.t->state.XOn, 0);
  EXPECT_EQ(p.Play(p.Centre(3), p.Centre(8)), (Strings{"n=31"}));
}

TEST(PlayPoint, KeyIsHandledOnCallsThatDoNotSound) {
  Player p("X");
  p.t->state.CF = 2;
  p.t->state.CfCount = 0;
  EXPECT_TRUE(p.Play(1, 1).empty());
  EXPECT_EQ(p.t->state.XOn, 0);
}

}  // namespace
}  // namespace qel
