// A tuning of the program's notes from a scale and a keyboard map: where the notes land, and
// every refusal naming its file and line.
#include "machine/sound/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sound_analysis.h"

namespace qel::io {
namespace {

double CentsBetween(double a_hz, double b_hz) { return 1200.0 * std::log2(a_hz / b_hz); }

std::string EqualSteps(int steps) {
  std::string text = "equal steps\n" + std::to_string(steps) + "\n";
  for (int i = 1; i <= steps; ++i) text += std::to_string(1200.0 * i / steps) + "\n";
  return text;
}

TEST(Tuning, TwelveEqualStepsSoundAsTheUntunedNotes) {
  const ScalaReading<Tuning> tuning = MakeTuning("12.scl", EqualSteps(12), "", std::nullopt);
  ASSERT_TRUE(tuning.ok()) << tuning.refusal;
  EXPECT_EQ(tuning.value->note_hz[0], 0.0);
  for (int note = 1; note <= kMaxNote; ++note)
    EXPECT_NEAR(CentsBetween(tuning.value->note_hz[size_t(note)], test::NoteFrequency(note)), 0,
                0.5)
        << "note " << note;
}

TEST(Tuning, WithoutAMapNote34Is440AndTheTonicNote25) {
  // A just major third above the tonic, repeating at the octave: only C and E lie on it.
  const ScalaReading<Tuning> tuning =
      MakeTuning("third.scl", "a third\n2\n5/4\n2/1\n", "", std::nullopt);
  ASSERT_TRUE(tuning.ok()) << tuning.refusal;
  const Tuning& t = *tuning.value;
  EXPECT_DOUBLE_EQ(t.note_hz[34], 440.0);
  // Note 34 is nine degrees above note 25: four periods and a third.
  const double tonic_hz = 440.0 / (16 * 1.25);
  EXPECT_NEAR(t.note_hz[25], tonic_hz, 1e-9);
  EXPECT_NEAR(t.note_hz[26], tonic_hz * 1.25, 1e-9);
  EXPECT_NEAR(t.note_hz[27], tonic_hz * 2, 1e-9);
  EXPECT_EQ(t.name, "third.scl");
}

TEST(Tuning, AMapsKeysAreTheNoteNumbers) {
  // Keys 40 to 50; 40 the tonic; every other key unmapped, each pair of keys an octave up; key 42
  // at 300 Hz.
  const std::string map = "2\n40\n50\n40\n42\n300\n0\n0\nx\n";
  const ScalaReading<Tuning> tuning = MakeTuning("12.scl", EqualSteps(12), "a.kbm", map);
  ASSERT_TRUE(tuning.ok()) << tuning.refusal;
  const Tuning& t = *tuning.value;
  EXPECT_NEAR(t.note_hz[42], 300.0, 1e-9);
  EXPECT_NEAR(t.note_hz[40], 150.0, 1e-9);
  EXPECT_NEAR(t.note_hz[50], 300.0 * 16, 1e-9);
  for (int note : {39, 41, 43, 51, 1, 84}) EXPECT_EQ(t.note_hz[size_t(note)], 0.0) << note;
  EXPECT_EQ(*t.map_text, map);
}

struct RefusalCase {
  const char* name;
  std::string scale;
  std::optional<std::string> map;
  std::string refusal;
};

TEST(Tuning, RefusalsNameTheFileAndTheLine) {
  const std::vector<RefusalCase> rows = {
      {"too few pitches", "d\n3\n1/1\n", std::nullopt, "s.scl: line 3:"},
      {"a zero ratio", "d\n1\n0/1\n", std::nullopt, "s.scl: line 3:"},
      {"a map's bad frequency", EqualSteps(12), "0\n0\n127\n60\n69\nfast\n0\n", "m.kbm: line 6:"},
      {"a map past the scale", "d\n2\n3/2\n2\n", "1\n0\n127\n60\n60\n440\n0\n5\n",
       "m.kbm: line 8: degree 5 of a 2-note scale"},
      {"the reference unmapped", EqualSteps(12), "1\n0\n127\n60\n61\n440\n0\nx\n",
       "m.kbm: line 5:"},
  };
  for (const RefusalCase& row : rows) {
    const ScalaReading<Tuning> tuning = MakeTuning("s.scl", row.scale, "m.kbm", row.map);
    EXPECT_FALSE(tuning.ok()) << row.name;
    EXPECT_TRUE(tuning.refusal.starts_with(row.refusal)) << row.name << ": " << tuning.refusal;
  }
}

}  // namespace
}  // namespace qel::io
