// Scala's scale and keyboard map files: each rule of the two formats, each refusal with its line,
// and the frequencies a scale and a map give the keys.
#include "machine/sound/scala_tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace qel::io {
namespace {

// An octave, the ratio 2, is 1200 cents, and 3/2 is about 701.955. The frequency tests pass it the
// quotient of two frequencies, so that one tolerance is equally strict for low and high keys. The
// ratio must be above zero, or the logarithm has no finite value.
double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

// One .scl text with either its reading or its refusal. A refused row leaves description and cents
// empty, and they are not looked at.
struct SclCase {
  const char* name;
  std::string text;
  std::string description;    // when read
  std::vector<double> cents;  // when read
  std::string refusal;        // empty when read
};

TEST(ScalaTuning, SclFiles) {
  // The period decides how a pitch is read: "200." is cents, "2" is the ratio 2/1. So 0.0 and
  // -13.7 are accepted while 0 and -3/2 are refused. Refusals count comment lines too, and a text
  // that ends too soon is reported at its last line. Blank lines are not skipped: one is an empty
  // description at the top and a missing pitch further down. The row with a NUL byte gives its
  // length, 9, because a plain literal would be cut at the NUL.
  const std::vector<SclCase> rows = {
      {"cents, comments anywhere, a label",
       "! 12.scl\n! more\nsteps of 100\n! how many\n 3\n100.0\n! between\n200.\n1200.0 octave\n",
       "steps of 100",
       {100.0, 200.0, 1200.0},
       ""},
      {"ratios, a whole number, a label",
       "Just\n3\n9/8\n3/2 the fifth\n2\n",
       "Just",
       {Cents(9.0 / 8.0), Cents(1.5), 1200.0},
       ""},
      {"negative cents", "d\n2\n-13.7\n+5.5\n", "d", {-13.7, 5.5}, ""},
      {"empty description", "\n1\n2/1\n", "", {1200.0}, ""},
      {"text after the count", "d\n2 notes\n3/2\n2/1\n", "d", {Cents(1.5), 1200.0}, ""},
      {"BOM and CRLF",
       "\xEF\xBB\xBF"
       "d\r\n1\r\n3/2\r\n",
       "d",
       {Cents(1.5)},
       ""},
      {"no notes: the tonic alone", "only the tonic\n0\n", "only the tonic", {}, ""},
      {"lines past the count ignored", "d\n1\n2/1\nmore\n3/2\n", "d", {1200.0}, ""},
      {"blanks around the slash and before",
       "d\n2\n 3 / 2\n\t5/4\n",
       "d",
       {Cents(1.5), Cents(1.25)},
       ""},
      {"no newline at the end", "d\n1\n2/1", "d", {1200.0}, ""},
      {"the format's largest numbers",
       "d\n1\n2147483647/2147483646\n",
       "d",
       {Cents(2147483647.0 / 2147483646.0)},
       ""},
      {"a ratio below the tonic, cents of zero", "d\n2\n1/2\n0.0\n", "d", {-1200.0, 0.0}, ""},
      {"8-bit text", "caf\xE9 \xC3\xA9\n1\n2/1\n", "caf\xE9 \xC3\xA9", {1200.0}, ""},

      {"empty text", "", "", {}, "line 1: no description line"},
      {"comments only", "! a\n! b\n", "", {}, "line 2: no description line"},
      {"no count", "d\n", "", {}, "line 1: no number of notes"},
      {"count not a number", "d\nmany\n", "", {}, "line 2: the number of notes: no number"},
      {"negative count", "d\n-1\n", "", {}, "line 2: the number of notes -1, not 0..10000"},
      {"a million degrees",
       "d\n1000000\n",
       "",
       {},
       "line 2: the number of notes 1000000, not 0..10000"},
      {"count too large to hold",
       "d\n99999999999999999999999\n",
       "",
       {},
       "line 2: the number of notes: a number too large"},
      {"fewer pitches than said",
       "! c\nd\n! c\n3\n100.0\n200.0\n",
       "",
       {},
       "line 6: 3 notes said, 2 given"},
      {"zero numerator", "d\n1\n0/1\n", "", {}, "line 3: a ratio with a zero"},
      {"zero denominator", "d\n1\n3/0\n", "", {}, "line 3: a ratio with a zero"},
      {"zero whole number", "d\n1\n0\n", "", {}, "line 3: a ratio with a zero"},
      {"negative ratio", "d\n1\n-3/2\n", "", {}, "line 3: a negative ratio"},
      {"negative denominator", "d\n1\n3/-2\n", "", {}, "line 3: a negative ratio"},
      {"cents too high", "d\n1\n100000.1\n", "", {}, "line 3: cents beyond +-100000"},
      {"cents beyond a double",
       "d\n1\n" + std::string(400, '9') + ".0\n",
       "",
       {},
       "line 3: cents beyond +-100000"},
      {"cents too low", "d\n1\n-100001.0\n", "", {}, "line 3: cents beyond +-100000"},
      {"numerator too large",
       "d\n1\n99999999999999999999/1\n",
       "",
       {},
       "line 3: a number too large"},
      {"denominator too large",
       "d\n1\n3/99999999999999999999\n",
       "",
       {},
       "line 3: a number too large below the slash"},
      {"no denominator", "d\n1\n3/\n", "", {}, "line 3: no number below the slash"},
      {"two slashes", "d\n1\n3/2/5\n", "", {}, "line 3: a ratio with a second slash or a period"},
      {"two periods", "d\n1\n1.2.3\n", "", {}, "line 3: cents with two periods"},
      {"blank pitch line", "d\n2\n3/2\n\n", "", {}, "line 4: no pitch"},
      {"words for a pitch", "d\n1\nfifth\n", "", {}, "line 3: no pitch: 'fifth'"},
      {"a NUL byte", std::string("d\n1\n3/2\0\n", 9), "", {}, "line 3: not text (a control byte)"},
      {"a control byte", "d\x01\n1\n3/2\n", "", {}, "line 1: not text (a control byte)"},
      {"over 1 MiB",
       "d\n1\n2/1\n" + std::string(kMaxScalaText_bytes, '!'),
       "",
       {},
       "the text is over 1 MiB"},
  };
  for (const SclCase& row : rows) {
    SCOPED_TRACE(row.name);
    // The row over 1 MiB is the 8 bytes of a valid scale followed by kMaxScalaText_bytes more.
    // Lines past the count are otherwise ignored, so only its size can refuse it, and that refusal
    // names no line.
    const ScalaReading<ScalaScale> reading = ParseScl(row.text);
    EXPECT_EQ(reading.refusal, row.refusal);
    // An ASSERT, because the value is dereferenced below and a refused reading has none to look
    // at.
    ASSERT_EQ(reading.ok(), row.refusal.empty());
    if (!reading.ok()) continue;
    EXPECT_EQ(reading.value->description, row.description);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(reading.value->degrees.size(), row.cents.size());
    for (size_t i = 0; i < row.cents.size(); ++i) {
      // The tonic is not stored: degrees[0] is degree 1, hence the i + 1 in the message.
      EXPECT_NEAR(reading.value->degrees[i].cents, row.cents[i], 1e-9) << "degree " << i + 1;
      // Each degree holds its pitch twice, and the two must agree whichever form the file used:
      // 3/2 has to give about 701.955 cents as well as the ratio 1.5.
      EXPECT_NEAR(reading.value->degrees[i].ratio, std::exp2(row.cents[i] / 1200.0), 1e-12)
          << "degree " << i + 1;
    }
  }
}

// One .kbm text with either the map it gives or its refusal; a refused row leaves the map at its
// defaults, unread.
struct KbmCase {
  const char* name;
  std::string text;
  ScalaKeyboardMap map;  // when read; the fields' lines are not compared
  std::string refusal;   // empty when read
};

// The arguments come in the order of the file's lines. Six of them are plain ints, so two swapped
// by mistake still compile.
ScalaKeyboardMap Map(int size, int first, int last, int middle, int reference, double hz,
                     int octave, std::vector<std::optional<int>> entries) {
  ScalaKeyboardMap map;
  map.map_size = size;
  map.first_key = first;
  map.last_key = last;
  map.middle_key = middle;
  map.reference_key = reference;
  map.reference_hz = hz;
  map.octave_degree = octave;
  map.entries = std::move(entries);
  return map;
}

// An unmapped key is not the same as degree 0, which is the tonic and sounds.
constexpr std::optional<int> kUnmapped = std::nullopt;

TEST(ScalaTuning, KbmFiles) {
  const std::vector<KbmCase> rows = {
      {"linear", "0\n0\n127\n60\n69\n440.0\n0\n", Map(0, 0, 127, 60, 69, 440.0, 0, {}), ""},
      {"x entries, comments, labels, CRLF",
       "! size\r\n4\r\n10\r\n100\r\n62\r\n69\r\n432.5 Hz\r\n12\r\n! map\r\n0\r\nx\r\n 7 third\r\n"
       "X\r\n",
       Map(4, 10, 100, 62, 69, 432.5, 12, {0, kUnmapped, 7, kUnmapped}), ""},
      {"entries missing at the end are unmapped", "3\n0\n127\n60\n60\n261.6\n3\n0\n1\n",
       Map(3, 0, 127, 60, 60, 261.6, 3, {0, 1, kUnmapped}), ""},
      {"lines past the map ignored", "1\n0\n127\n60\n60\n261.6\n1\n0\n5\nmore\n",
       Map(1, 0, 127, 60, 60, 261.6, 1, {0}), ""},
      {"BOM, a whole-number frequency, one key",
       "\xEF\xBB\xBF"
       "0\n64\n64\n64\n64\n330\n0\n",
       Map(0, 64, 64, 64, 64, 330.0, 0, {}), ""},

      {"empty", "", {}, "line 1: the text ends before the map's size"},
      {"ends early", "12\n0\n127\n", {}, "line 3: the text ends before the middle key"},
      {"size not a number", "twelve\n", {}, "line 1: the map's size: no number"},
      {"map too large", "10001\n", {}, "line 1: the map's size 10001, not 0..10000"},
      {"first key past 127",
       "0\n128\n127\n60\n69\n440\n0\n",
       {},
       "line 2: the first key 128, not 0..127"},
      {"last key below the first",
       "0\n60\n59\n60\n69\n440\n0\n",
       {},
       "line 3: the last key 59 below the first 60"},
      {"negative middle key",
       "! c\n0\n0\n127\n-1\n69\n440\n0\n",
       {},
       "line 5: the middle key -1, not 0..127"},
      {"reference key past 127",
       "0\n0\n127\n60\n200\n440\n0\n",
       {},
       "line 5: the reference key 200, not 0..127"},
      {"zero frequency",
       "0\n0\n127\n60\n69\n0.0\n0\n",
       {},
       "line 6: the reference frequency '0.0' is not a positive number of hertz"},
      {"negative frequency",
       "0\n0\n127\n60\n69\n-440\n0\n",
       {},
       "line 6: the reference frequency '-440' is not a positive number of hertz"},
      {"infinite frequency",
       "0\n0\n127\n60\n69\ninf\n0\n",
       {},
       "line 6: the reference frequency 'inf' is not a positive number of hertz"},
      {"frequency not a number",
       "0\n0\n127\n60\n69\nnan\n0\n",
       {},
       "line 6: the reference frequency 'nan' is not a positive number of hertz"},
      {"no frequency",
       "0\n0\n127\n60\n69\n\n0\n",
       {},
       "line 6: the reference frequency '' is not a positive number of hertz"},
      {"frequency too large",
       "0\n0\n127\n60\n69\n1e999\n0\n",
       {},
       "line 6: the reference frequency '1e999' is not a positive number of hertz"},
      {"negative octave degree",
       "0\n0\n127\n60\n69\n440\n-12\n",
       {},
       "line 7: the octave degree -12, not 0..10000"},
      {"negative degree",
       "2\n0\n127\n60\n69\n440\n12\n0\n-2\n",
       {},
       "line 9: a degree -2, not 0..10000"},
      {"a word for a degree",
       "2\n0\n127\n60\n69\n440\n12\n0\nfive\n",
       {},
       "line 9: a degree: no number"},
      {"binary", std::string("0\n0\n127\n\0", 9), {}, "line 4: not text (a control byte)"},
  };
  for (const KbmCase& row : rows) {
    SCOPED_TRACE(row.name);
    const ScalaReading<ScalaKeyboardMap> reading = ParseKbm(row.text);
    EXPECT_EQ(reading.refusal, row.refusal);
    ASSERT_EQ(reading.ok(), row.refusal.empty());
    if (!reading.ok()) continue;
    const ScalaKeyboardMap& map = *reading.value;
    EXPECT_EQ(map.map_size, row.map.map_size);
    EXPECT_EQ(map.first_key, row.map.first_key);
    EXPECT_EQ(map.last_key, row.map.last_key);
    EXPECT_EQ(map.middle_key, row.map.middle_key);
    EXPECT_EQ(map.reference_key, row.map.reference_key);
    EXPECT_DOUBLE_EQ(map.reference_hz, row.map.reference_hz);
    EXPECT_EQ(map.octave_degree, row.map.octave_degree);
    // Compares the number of entries as well as which of them are unmapped.
    EXPECT_EQ(map.entries, row.map.entries);
  }
}

// Reads a scale that the calling test needs to be valid. ASSERT works only in functions returning
// void, so a refusal is recorded with EXPECT and a default scale returned, which avoids
// dereferencing a missing value.
ScalaScale Scale(const std::string& text) {
  ScalaReading<ScalaScale> reading = ParseScl(text);
  EXPECT_TRUE(reading.ok()) << reading.refusal;
  return reading.ok() ? *reading.value : ScalaScale{};
}

// Proves only that the map can be read on its own. Whether it fits a scale is a separate question,
// and MapsAgainstScales passes maps through here that do not.
ScalaKeyboardMap KeyboardMap(const std::string& text) {
  ScalaReading<ScalaKeyboardMap> reading = ParseKbm(text);
  EXPECT_TRUE(reading.ok()) << reading.refusal;
  return reading.ok() ? *reading.value : ScalaKeyboardMap{};
}

// Writes a .scl text with the given number of equal steps up to the octave. std::to_string prints
// six decimals, so the pitches have the period that marks them as cents: 19 steps begin with
// 63.157895 and end with 1200.000000. The rounding is under a millionth of a cent, far below the
// tolerances used here.
std::string EqualDivisions(int steps) {
  std::string text = std::to_string(steps) + " equal steps\n" + std::to_string(steps) + "\n";
  for (int step = 1; step <= steps; ++step) text += std::to_string(1200.0 * step / steps) + "\n";
  return text;
}

// Within half a cent of equal temperament, every key the map retunes.
TEST(ScalaTuning, EqualDivisionsMatchTheirFormula) {
  const ScalaScale twelve = Scale(EqualDivisions(12));
  const ScalaScale nineteen = Scale(EqualDivisions(19));
  // Here key 34 sounds 440 Hz, so key 46, twelve keys up, must give 880 Hz.
  const ScalaKeyboardMap program = DefaultKeyboardMap(34, 440.0);
  for (int key = 0; key <= 127; ++key) {
    SCOPED_TRACE(key);
    // With no map, the keys follow the scale one by one and key 69 sounds 440 Hz. In the 19-step
    // scale the octave above it is therefore key 88, not key 81.
    const std::optional<double> hz12 = ScalaFrequency(twelve, nullptr, key);
    const std::optional<double> hz19 = ScalaFrequency(nineteen, nullptr, key);
    const std::optional<double> program12 = ScalaFrequency(twelve, &program, key);
    ASSERT_TRUE(hz12 && hz19 && program12);
    EXPECT_NEAR(Cents(*hz12 / (440.0 * std::exp2((key - 69) / 12.0))), 0.0, 0.5);
    EXPECT_NEAR(Cents(*hz19 / (440.0 * std::exp2((key - 69) / 19.0))), 0.0, 0.5);
    EXPECT_NEAR(Cents(*program12 / (440.0 * std::exp2((key - 34) / 12.0))), 0.0, 0.5);
  }
  // Numbers outside 0..127 are no keys and give no frequency, even without a map to limit them.
  EXPECT_EQ(ScalaFrequency(twelve, nullptr, 128), std::nullopt);
  EXPECT_EQ(ScalaFrequency(twelve, nullptr, -1), std::nullopt);
}

// One key's frequency under a scale and a map; an hz of nullopt means the key must stay silent.
struct FrequencyCase {
  const char* name;
  std::string scale;
  std::string map;  // empty: DefaultKeyboardMap(69, 440.0)
  int key;
  std::optional<double> hz;
};

TEST(ScalaTuning, KeyFrequencies) {
  // Seven degrees make the octave seven keys wide: key 67 is the tonic an octave up. The tonic on
  // key 60 comes to 440 / 2.5 = 176 Hz.
  const std::string just = "just\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
  // Key 69 is degree 9 of the just scale, 2 * 5/4 above the tonic on key 60.
  const double just_tonic = 440.0 / (2.0 * 5.0 / 4.0);
  const std::string twelve = EqualDivisions(12);
  // 12 keys from 40 to 90, the tonic on 62, key 63 left out, 69 (degree 7) sounding 440 Hz.
  const std::string gapped = "12\n40\n90\n62\n69\n440\n12\n0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
  // Key 69 lies seven steps of a twelfth of an octave above the tonic, which puts the tonic at
  // about 293.66 Hz.
  const double gapped_tonic = 440.0 * std::exp2(-7.0 / 12.0);
  // Two keys a formal octave of a fifth: 0, 4 (a major third), then 7, 11, 14...
  const std::string fifths = "2\n0\n127\n60\n60\n200\n7\n0\n4\n";
  // A key's distance from the middle key splits into whole repeats of the map and an entry,
  // rounding downwards. Gapped key 61 is at -1: one repeat down, entry 11, so 11 - 12 = -1 step.
  // Key 75 is at 13: one repeat up, entry 1, which is the x. In fifths, key 65 is at 5: two
  // repeats of 7 steps plus entry 1, a 4, make 18. The last row asks for key 60, whose own entry 0
  // is fine; it is silent because the 14 spoils the whole map.
  const std::vector<FrequencyCase> rows = {
      {"just: the reference", just, "", 69, 440.0},
      {"just: the tonic", just, "", 60, just_tonic},
      {"just: the fifth", just, "", 64, just_tonic * 1.5},
      {"just: the seventh", just, "", 66, just_tonic * 15.0 / 8.0},
      {"just: an octave up", just, "", 67, just_tonic * 2.0},
      {"just: below the tonic", just, "", 59, just_tonic / 2.0 * 15.0 / 8.0},
      {"just: two octaves down", just, "", 46, just_tonic / 4.0},
      {"the tonic alone repeats at octaves", "t\n0\n", "", 71, 1760.0},
      {"gapped: the reference", twelve, gapped, 69, 440.0},
      {"gapped: the tonic off key 60", twelve, gapped, 62, gapped_tonic},
      {"gapped: the key left out", twelve, gapped, 63, std::nullopt},
      {"gapped: the key left out an octave up", twelve, gapped, 75, std::nullopt},
      {"gapped: an octave up", twelve, gapped, 74, gapped_tonic * 2.0},
      {"gapped: an octave down, the last entry", twelve, gapped, 61,
       gapped_tonic * std::exp2(-1.0 / 12.0)},
      {"gapped: the first key", twelve, gapped, 40, gapped_tonic * std::exp2(-22.0 / 12.0)},
      {"gapped: below the first key", twelve, gapped, 39, std::nullopt},
      {"gapped: above the last key", twelve, gapped, 91, std::nullopt},
      {"fifths: the tonic", twelve, fifths, 60, 200.0},
      {"fifths: the third", twelve, fifths, 61, 200.0 * std::exp2(4.0 / 12.0)},
      {"fifths: a formal octave up", twelve, fifths, 62, 200.0 * std::exp2(7.0 / 12.0)},
      {"fifths: two up and a third", twelve, fifths, 65, 200.0 * std::exp2(18.0 / 12.0)},
      {"fifths: one down", twelve, fifths, 58, 200.0 * std::exp2(-7.0 / 12.0)},
      {"past the scale", "five\n5\n240.\n480.\n720.\n960.\n1200.\n",
       "2\n0\n127\n60\n60\n200\n0\n0\n14\n", 60, std::nullopt},
  };
  for (const FrequencyCase& row : rows) {
    SCOPED_TRACE(row.name);
    const ScalaScale scale = Scale(row.scale);
    const ScalaKeyboardMap map = row.map.empty() ? ScalaKeyboardMap{} : KeyboardMap(row.map);
    // A row without a map has to pass nullptr; the empty map made above only fills the variable
    // and is not what the row means to test.
    const std::optional<double> hz =
        ScalaFrequency(scale, row.map.empty() ? nullptr : &map, row.key);
    // Once the two agree on having a value, checking hz alone is enough to dereference both.
    ASSERT_EQ(hz.has_value(), row.hz.has_value());
    if (hz) {
      EXPECT_NEAR(Cents(*hz / *row.hz), 0.0, 0.01);
    }
  }
}

// A scale and a map that can each be read alone, and the refusal expected when they are put
// together.
struct FitCase {
  const char* name;
  std::string scale;
  std::string map;
  std::string refusal;  // empty when the map fits
};

TEST(ScalaTuning, MapsAgainstScales) {
  const std::string twelve = EqualDivisions(12);
  const std::vector<FitCase> rows = {
      {"an entry past the scale", twelve, "2\n0\n127\n60\n60\n200\n12\n! map\n0\n14\n",
       "line 10: degree 14 of a 12-note scale"},
      {"the octave degree past the scale", twelve, "1\n0\n127\n60\n60\n200\n! octave\n13\n0\n",
       "line 8: degree 13 of a 12-note scale"},
      {"the reference key unmapped", twelve, "2\n0\n127\n60\n61\n200\n12\n0\nx\n",
       "line 5: the reference key 61 is left unmapped"},
      {"the reference key among the missing entries", twelve, "3\n0\n127\n60\n62\n200\n12\n0\n",
       "line 5: the reference key 62 is left unmapped"},
      {"the scale's own octave as an entry", twelve, "2\n0\n127\n60\n60\n200\n0\n0\n12\n", ""},
      {"a linear map fits any scale", "t\n0\n", "0\n0\n127\n60\n69\n440\n0\n", ""},
  };
  for (const FitCase& row : rows) {
    SCOPED_TRACE(row.name);
    const ScalaScale scale = Scale(row.scale);
    const ScalaKeyboardMap map = KeyboardMap(row.map);
    // A map that fits gives no refusal; value_or turns that into the empty text the table uses.
    EXPECT_EQ(CheckMapAgainstScale(map, scale).value_or(""), row.refusal);
    if (!row.refusal.empty()) {
      // A map that does not fit silences the whole keyboard, not just the faulty key: in the first
      // row key 60 has the valid entry 0 and must still give nothing.
      for (int key = 0; key <= 127; ++key) {
        EXPECT_EQ(ScalaFrequency(scale, &map, key), std::nullopt);
      }
    }
  }
}

}  // namespace
}  // namespace qel::io
