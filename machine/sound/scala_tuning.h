// Tunings in Scala's two text formats: a scale (.scl) and a keyboard map (.kbm) that lays the
// scale's degrees on MIDI-style key numbers and pins one key to a frequency. Pure: text in, a
// scale, a map or one refusal "line N: why" out; the frequency of a key from both.
//
// A scale file, lines beginning with '!' being comments anywhere:
//   a description (one line, may be empty)
//   the number of notes N (0..kMaxScalaDegrees; anything after the number ignored)
//   N pitches, one a line: with a period, cents ("701.955", "-13.7"); without, a ratio "3/2" or
//   a whole number "2" (2/1); anything after the value (a label) ignored.
// The tonic, 1/1, is implied; the last pitch is the period the scale repeats at. A scale of no
// notes is the tonic alone, repeating at 2/1. Lines after the N pitches are ignored.
//
// A keyboard map file, '!' comments likewise, one number a line (anything after it ignored):
//   the map's size (0: every key the next degree, the map left empty), the first and last keys
//   retuned (0..127), the middle key (where the map's first entry lies, the tonic when that entry
//   is 0), the reference key and its frequency in hertz, the degree that is the map's formal
//   octave (0: the scale's last), then the map's entries: a degree, or x for a key left unmapped.
//   Entries missing at the end are unmapped keys; lines past the map's size are ignored.
// The map repeats every size keys, each repetition a formal octave higher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::io {

// Texts above this are refused whole, as are scales of more degrees (and maps of more entries).
inline constexpr size_t kMaxScalaText_bytes = size_t{1} << 20;
inline constexpr int kMaxScalaDegrees = 10000;
// Pitches beyond this, up or down, are refused.
inline constexpr double kMaxScalaCents = 100000.0;
inline constexpr int kMaxScalaKey = 127;

// A value read, or the one reason the text was refused ("line N: why", or why for the whole text).
template <typename Value>
struct ScalaReading {
  std::optional<Value> value;
  std::string refusal;  // empty when read
  bool ok() const { return value.has_value(); }
};

struct ScalaDegree {
  double ratio = 1.0;  // to the tonic
  double cents = 0.0;  // the same interval in cents
};

struct ScalaScale {
  std::string description;
  std::vector<ScalaDegree> degrees;  // the file's pitches in its order; the last is the period

  int size() const { return static_cast<int>(degrees.size()); }
  // A degree's interval to the tonic in cents, any number of periods up or down (a scale of no
  // notes repeats its tonic at 2/1).
  double Cents(int64_t degree) const;
};

struct ScalaKeyboardMap {
  int map_size = 0;  // 0: linear, each key the next degree
  int first_key = 0, last_key = kMaxScalaKey;
  int middle_key = 60;
  int reference_key = 69;
  double reference_hz = 440.0;
  int octave_degree = 0;                    // 0: the scale's size
  std::vector<std::optional<int>> entries;  // map_size of them; none an unmapped key
  // Where each field stood in the file, for the refusals made against a scale (0: not from a file).
  int reference_line = 0, octave_degree_line = 0;
  std::vector<int> entry_lines;  // one for each entry read from the file
};

ScalaReading<ScalaScale> ParseScl(std::string_view text);
ScalaReading<ScalaKeyboardMap> ParseKbm(std::string_view text);

// Keys one to one onto degrees, the tonic on key 60, all 128 keys retuned, the reference key
// sounding reference_hz.
ScalaKeyboardMap DefaultKeyboardMap(int reference_key, double reference_hz);

// Why a map cannot play a scale ("line N: degree 14 of a 12-note scale"), or none.
std::optional<std::string> CheckMapAgainstScale(const ScalaKeyboardMap& map,
                                                const ScalaScale& scale);

// The frequency of a key through the map (DefaultKeyboardMap(69, 440.0) when null): none for a key
// left unmapped or outside the map's first..last, or when the map does not fit the scale.
std::optional<double> ScalaFrequency(const ScalaScale& scale, const ScalaKeyboardMap* map, int key);

}  // namespace qel::io
