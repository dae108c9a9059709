// The music macro language: what is accepted, what is refused, and what the commands mean.
#include "machine/sound/music_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/sound/music_state.h"

namespace qel::io {
namespace {

using Kind = MusicCommand::Kind;

MusicCommand Len(int v) { return {Kind::kLength, v}; }
MusicCommand Tempo(int v) { return {Kind::kTempo, v}; }
MusicCommand Note(int v) { return {Kind::kNote, v}; }
// The explicit 0 fills the value field so that the articulation can be given as the third.
MusicCommand Art(Articulation a) { return {Kind::kArticulation, 0, a}; }
const MusicCommand kFore{Kind::kForeground};
const MusicCommand kBack{Kind::kBackground};

struct Accepted {
  std::string text;
  std::vector<MusicCommand> commands;
};

// Letter case doesn't matter, the equals sign may be left out, and blanks and tabs may stand
// anywhere, even inside a number: "9 0" reads as 90. A number ends at the next letter, so
// "MFL16MN" needs no separators. Leading zeros are dropped, and a string of blanks alone is
// accepted with no commands.
TEST(MusicString, AcceptedStrings) {
  const std::vector<Accepted> rows = {
      {"MF L16 mn", {kFore, Len(16), Art(Articulation::kNormal)}},
      {"T =120", {Tempo(120)}},
      {"n=46", {Note(46)}},
      {"l16", {Len(16)}},
      {"l24", {Len(24)}},
      {"L32", {Len(32)}},
      {"l48", {Len(48)}},
      {"L48", {Len(48)}},
      {"mn", {Art(Articulation::kNormal)}},
      {"ms", {Art(Articulation::kStaccato)}},
      {"ml", {Art(Articulation::kLegato)}},
      {"MS", {Art(Articulation::kStaccato)}},
      {"mL", {Art(Articulation::kLegato)}},
      {"mf", {kFore}},
      {"MB", {kBack}},
      {"L1", {Len(1)}},
      {"L64", {Len(64)}},
      {"T32", {Tempo(32)}},
      {"t255", {Tempo(255)}},
      {"T=255", {Tempo(255)}},
      {"N0", {Note(0)}},
      {"n=0", {Note(0)}},
      {"N84", {Note(84)}},
      {"n=084", {Note(84)}},
      {"L=8", {Len(8)}},
      {"  t  =  9 0 ", {Tempo(90)}},
      {"MFL16MN", {kFore, Len(16), Art(Articulation::kNormal)}},
      {"n=1n=84 N0", {Note(1), Note(84), Note(0)}},
      {"l48 n=30 l16", {Len(48), Note(30), Len(16)}},
      {"\tm n\t", {Art(Articulation::kNormal)}},
      {"", {}},
      {"   ", {}},
  };
  for (const Accepted& row : rows) {
    const MusicParse p = ParseMusicString(row.text);
    EXPECT_TRUE(p.ok()) << "\"" << row.text << "\": " << p.error;
    EXPECT_EQ(p.commands, row.commands) << "\"" << row.text << "\"";
  }
}

TEST(MusicString, RefusedStrings) {
  // clang-format off
  const std::vector<std::string> rows = {
      "n=85", "N85", "n=90", "N=1000", "n=99999999999999",  // notes above 84
      "L0", "L65", "l100",                                  // lengths outside 1..64
      "T31", "T256", "T =0", "t=1000",                      // tempi outside 32..255
      "N", "n=", "L", "T =", "L16 N",                       // missing numbers
      "n=-5", "L-1", "T=-120", "N+5",                       // signs are not numbers
      "X", "C", "P4", "O3", ">", "n=46;",                   // commands not spoken
      "M", "MX", "M 1", "MF L16 Q", "L16L",
      "n=46 n=85",                                          // one bad command refuses the string
      "MF L16 mn T300",
  };
  // clang-format on
  for (const std::string& text : rows) {
    const MusicParse p = ParseMusicString(text);
    EXPECT_FALSE(p.ok()) << "\"" << text << "\" was accepted";
    // A refusal must hand back no commands at all: "n=46 n=85" may not leave the valid first note
    // behind.
    EXPECT_TRUE(p.commands.empty()) << "\"" << text << "\"";
  }
}

TEST(MusicString, EveryValueInRangeIsAcceptedAndTheNeighboursRefused) {
  struct Range {
    char letter;
    int min, max;
  };
  for (const Range r : {Range{'L', 1, 64}, Range{'T', 32, 255}, Range{'N', 0, 84}}) {
    // Runs from one below the range to one above it, so T is tried from 31 to 256 and both limits
    // are crossed.
    for (int v = r.min - 1; v <= r.max + 1; ++v) {
      // For N the lower neighbour is -1, which would test the refusal of a sign and not of a
      // number out of range. N therefore has only 85 as a refused neighbour.
      if (v < 0) continue;
      const std::string text = std::string(1, r.letter) + std::to_string(v);
      const bool inside = v >= r.min && v <= r.max;
      const MusicParse p = ParseMusicString(text);
      EXPECT_EQ(p.ok(), inside) << text;
      if (inside) {
        // ASSERT ends the test here, because the next line would index an empty vector if the
        // parse had failed.
        ASSERT_EQ(p.commands.size(), 1u) << text;
        EXPECT_EQ(p.commands[0].value, v) << text;
      }
    }
  }
}

TEST(MusicState, StartState) {
  const MusicState s;
  EXPECT_EQ(s.tempo, 120);
  EXPECT_EQ(s.length, 4);
  EXPECT_EQ(s.articulation, Articulation::kNormal);
  EXPECT_TRUE(s.foreground);
}

TEST(MusicState, NoteFrequencies) {
  struct Row {
    int note;
    double freq_hz;
  };
  // Note 0 is a rest with frequency 0. The others fit whole hertz values for the top octave, notes
  // 73 to 84, halved once per octave down: note 1 is six octaves below 73, so 4186 / 64 =
  // 65.40625.
  const std::vector<Row> rows = {
      {0, 0},    {1, 65.40625}, {2, 4435.0 / 64}, {12, 7902.0 / 64}, {13, 130.8125}, {34, 440},
      {46, 880}, {49, 1046.5},  {72, 3951},       {73, 4186},        {83, 7459},     {84, 7902},
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(NoteFrequency_hz(r.note), r.freq_hz) << r.note;
  // Each octave up doubles exactly.
  for (int v = 1; v + 12 <= 84; ++v) {
    // Starts at note 1 because 0 is a rest, and stops at 72, whose upper octave is the last note,
    // 84.
    EXPECT_DOUBLE_EQ(NoteFrequency_hz(v + 12), 2 * NoteFrequency_hz(v)) << v;
  }
}

TEST(MusicState, NoteDurations) {
  struct Row {
    int tempo, length;
    double duration_s;
  };
  // The rows follow 240 / (tempo * length) seconds, a length of 4 being one beat: 240 / (120 * 4)
  // = 0.5, and 240 / (32 * 1) = 7.5 for the longest note.
  const std::vector<Row> rows = {
      {120, 4, 0.5},       {120, 8, 0.25}, {120, 16, 0.125},         {120, 24, 1.0 / 12},
      {120, 48, 1.0 / 24}, {32, 1, 7.5},   {255, 64, 240.0 / 16320}, {60, 16, 0.25},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(NoteDuration_s(r.tempo, r.length), r.duration_s) << r.tempo << " " << r.length;
  }
}

TEST(MusicState, ApplyKeepsStateAndSplitsNotesByArticulation) {
  MusicState s;
  // Captures the state by reference, so each string starts from what the earlier ones left. The
  // order of the calls below therefore matters.
  const auto play = [&](const std::string& text) {
    const MusicParse p = ParseMusicString(text);
    EXPECT_TRUE(p.ok()) << text;
    return ApplyMusic(s, p.commands);
  };
  EXPECT_TRUE(play("T =120").empty());
  EXPECT_TRUE(play("MF L16 mn").empty());
  EXPECT_EQ(s, (MusicState{120, 16, Articulation::kNormal, true}));

  // A note lasts 240 / (120 * 16) = 0.125 s in full, the last number of the event. The middle
  // number is the part that sounds: 7/8 for normal, 3/4 for staccato, all of it for legato.
  EXPECT_EQ(play("n=34"), (std::vector<NoteEvent>{{440, 0.125 * 7 / 8, 0.125}}));
  play("ms");
  EXPECT_EQ(play("n=34"), (std::vector<NoteEvent>{{440, 0.125 * 3 / 4, 0.125}}));
  play("ml");
  // A rest sounds for no time but still takes its full 0.125 s.
  EXPECT_EQ(play("n=34 n=0"), (std::vector<NoteEvent>{{440, 0.125, 0.125}, {0, 0, 0.125}}));
  // Length and tempo change mid-string and hold for the next string.
  EXPECT_EQ(play("l8 n=46 T60"), (std::vector<NoteEvent>{{880, 0.25, 0.25}}));
  // T60 came after the note in the previous string, so that note kept 240 / (120 * 8) = 0.25 s.
  // Only this one gets 240 / (60 * 8) = 0.5 s.
  EXPECT_EQ(play("n=46"), (std::vector<NoteEvent>{{880, 0.5, 0.5}}));
  play("MB");
  EXPECT_FALSE(s.foreground);
}

}  // namespace
}  // namespace qel::io
