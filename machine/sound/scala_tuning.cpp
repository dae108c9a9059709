/*
 * Reads Scala scale and keyboard map texts and works out from them the frequency of a key. Both
 * parsers walk the non-comment lines in a fixed order and stop at the first error, naming its
 * line. A map is parsed without knowing its scale, so it keeps the line numbers that
 * CheckMapAgainstScale needs to report a mismatch later. ScalaFrequency makes that check itself,
 * then turns the key and the reference key into scale degrees, the degrees into cents, and the
 * difference in cents into a factor on the reference frequency.
 */
#include "machine/sound/scala_tuning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace qel::io {
namespace {

// The decimal number text begins with, in the C locale whatever the program's is (the page's
// library has no std::from_chars for doubles); none when it begins with none.
std::optional<double> LeadingDecimal(std::string_view text) {
  // Reading stops where the number ends, so "440.0 Hz" gives 440; a value too large for a double
  // fails the read and gives none.
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The largest numerator or denominator held: the widest the format asks for is 2^31-1, and larger
// ones still give a ratio in range.
constexpr int64_t kMaxWhole = std::numeric_limits<int64_t>::max() / 10 - 1;

std::string Line(int line, const std::string& why) {
  return "line " + std::to_string(line) + ": " + why;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Why a text is not one of these files as a whole, or empty: too large, or not text.
std::string WholeTextRefusal(std::string_view text) {
  if (text.size() > kMaxScalaText_bytes) return "the text is over 1 MiB";
  int line = 1;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') ++line;
    // Bytes from 0x80 up pass, so a description need not be ASCII; the unsigned cast keeps them
    // from comparing as negative and so below 0x20.
    if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F)
      return Line(line, "not text (a control byte)");
  }
  return {};
}

// The lines that are not comments, numbered as in the file, with a BOM and CR line ends taken off.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  }

  // The next line that is not a comment, or none at the end.
  std::optional<std::string_view> Next() {
    while (!text_.empty()) {
      const size_t end = text_.find('\n');
      std::string_view line = text_.substr(0, end);
      // The last line may have no newline; npos + 1 would wrap to 0, remove nothing and leave the
      // loop running on the same line.
      text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
      ++number_;
      if (line.ends_with('\r')) line.remove_suffix(1);
      // Only a '!' in the first column makes a comment. Empty lines are returned too, since an
      // empty description is still the description line.
      if (!line.starts_with('!')) return line;
    }
    return std::nullopt;
  }
  // The number of the line Next gave last, or of the last line at the end (1 for an empty text).
  int number() const { return std::max(number_, 1); }

 private:
  std::string_view text_;
  int number_ = 0;
};

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// A whole number at the start of text, taken off it; an error when there is none or it is too
// large.
struct Whole {
  int64_t value = 0;
  std::string error;
};
// The value is checked after each digit, and kMaxWhole is low enough that one more times ten plus
// nine still fits in 64 bits. After an error text is left partly consumed, so callers give up on
// the line.
Whole TakeWhole(std::string_view& text) {
  if (text.empty() || !IsDigit(text.front())) return {0, "no number"};
  int64_t value = 0;
  while (!text.empty() && IsDigit(text.front())) {
    value = value * 10 + (text.front() - '0');
    if (value > kMaxWhole) return {0, "a number too large"};
    text.remove_prefix(1);
  }
  return {value, {}};
}

// A pitch line's value: cents when it has a period, else a ratio or a whole number.
struct Pitch {
  ScalaDegree degree;
  std::string error;
};
// The text is scanned once to tell cents from a ratio, then converted so that both forms are
// filled in: "3/2" gives ratio 1.5 and about 701.955 cents, "1200.0" gives ratio 2, and "2"
// without a period is the ratio 2/1.
Pitch ReadPitch(std::string_view text) {
  SkipBlanks(text);
  size_t length = 0;
  if (length < text.size() && (text[length] == '-' || text[length] == '+')) ++length;
  const size_t digits_from = length;
  while (length < text.size() && (IsDigit(text[length]) || text[length] == '.')) ++length;
  const std::string_view number = text.substr(0, length);
  const std::string_view digits = number.substr(digits_from);
  // A lone sign or period has no digit in it and is refused here, before either conversion.
  if (digits.find_first_of("0123456789") == std::string_view::npos)
    return {{}, text.empty() ? "no pitch" : "no pitch: '" + std::string(text.substr(0, 20)) + "'"};
  if (digits.find('.') != std::string_view::npos) {
    if (digits.find('.') != digits.rfind('.')) return {{}, "cents with two periods"};
    const std::string_view unsigned_part = number.starts_with('+') ? number.substr(1) : number;
    const std::optional<double> cents = LeadingDecimal(unsigned_part);  // none: beyond a double
    if (!cents || !(std::abs(*cents) <= kMaxScalaCents)) return {{}, "cents beyond +-100000"};
    return {{std::exp2(*cents / 1200.0), *cents}, {}};
  }
  if (number.starts_with('-')) return {{}, "a negative ratio"};
  // Only a '+' can be left to drop here, as a minus has just been refused; TakeWhole needs a digit
  // in front.
  text.remove_prefix(digits_from);
  Whole numerator = TakeWhole(text);
  if (!numerator.error.empty()) return {{}, numerator.error};
  int64_t denominator = 1;
  // Blanks may stand on both sides of the slash, so "3 / 2" is 3/2. Without a slash the
  // denominator stays 1 and what follows a blank is ignored, as in "2 octave".
  std::string_view rest = text;
  SkipBlanks(rest);
  if (rest.starts_with('/')) {
    rest.remove_prefix(1);
    SkipBlanks(rest);
    if (rest.starts_with('-')) return {{}, "a negative ratio"};
    const Whole below = TakeWhole(rest);
    if (!below.error.empty()) return {{}, below.error + " below the slash"};
    denominator = below.value;
  }
  // Catches "3/2/1" and "3/2.5", which would otherwise pass as 3/2: the scan above stopped at the
  // first slash and never saw the later period.
  if (rest.starts_with('/') || rest.starts_with('.'))
    return {{}, "a ratio with a second slash or a period"};
  // This must come before the division and the logarithm, which have no finite result for a zero.
  if (numerator.value == 0 || denominator == 0) return {{}, "a ratio with a zero"};
  const double ratio = static_cast<double>(numerator.value) / static_cast<double>(denominator);
  const double cents = 1200.0 * std::log2(ratio);
  if (!(std::abs(cents) <= kMaxScalaCents)) return {{}, "a ratio beyond +-100000 cents"};
  return {{ratio, cents}, {}};
}

// ParseKbm's one-number fields, in the file's order.
struct KbmField {
  const char* name;
  int min, max;
  int ScalaKeyboardMap::*field;
};
constexpr std::array<KbmField, 4> kKeyFields{{
    {"the first key", 0, kMaxScalaKey, &ScalaKeyboardMap::first_key},
    {"the last key", 0, kMaxScalaKey, &ScalaKeyboardMap::last_key},
    {"the middle key", 0, kMaxScalaKey, &ScalaKeyboardMap::middle_key},
    {"the reference key", 0, kMaxScalaKey, &ScalaKeyboardMap::reference_key},
}};

// A whole number min..max at the start of a line (blanks before it, anything after it ignored).
struct Bounded {
  int value = 0;
  std::string error;
};
// The minus is read apart from the digits so that a negative number is reported with its value and
// the allowed range, not as a missing number.
Bounded ReadBounded(std::string_view text, const char* name, int min, int max) {
  SkipBlanks(text);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const Whole whole = TakeWhole(text);
  if (!whole.error.empty()) return {0, std::string(name) + ": " + whole.error};
  const int64_t value = negative ? -whole.value : whole.value;
  if (value < min || value > max)
    return {0, std::string(name) + " " + std::to_string(value) + ", not " + std::to_string(min) +
                   ".." + std::to_string(max)};
  return {static_cast<int>(value), {}};
}

template <typename Value>
ScalaReading<Value> Refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

// Division rounding down, where C++ rounds toward zero: -1 / 12 is 0 with remainder -1, and the
// differing signs take it to -1. Keys and degrees below the tonic thus fall in the repeat beneath
// it. b must not be zero; both callers deal with the empty case first.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The degree a key plays, counted from the tonic over any number of the map's octaves, or none
// for an unmapped key.
std::optional<int64_t> KeyDegree(const ScalaKeyboardMap& map, int steps, int key) {
  const int64_t offset = key - map.middle_key;
  // A map of size 0 has no entries: each key is one degree from the next, and the octave degree
  // plays no part.
  if (map.map_size == 0) return offset;
  const int64_t repeat = FloorDiv(offset, map.map_size);
  // Never negative, thanks to FloorDiv. With size 7 and middle key 60, key 59 has offset -1,
  // repeat -1 and index 6; if that entry is 11 and the octave degree 12, the key plays degree 11 -
  // 12 = -1.
  const auto index = static_cast<size_t>(offset - repeat * map.map_size);
  if (index >= map.entries.size() || !map.entries[index]) return std::nullopt;
  // An octave degree of 0 stands for the whole scale, so a repeat of the map moves by all its
  // steps.
  const int octave = map.octave_degree == 0 ? steps : map.octave_degree;
  return *map.entries[index] + repeat * octave;
}

}  // namespace

// The tonic is not listed in degrees, so step 0 is 0 cents and step n is entry n - 1; the last
// entry is the interval at which the scale repeats. With 12 degrees ending at 1200 cents, degree
// 14 is the second entry plus 1200, and degree -1 is the eleventh minus 1200.
double ScalaScale::Cents(int64_t degree) const {
  // An empty scale has only its tonic, repeated at 1200 cents; this also keeps FloorDiv from a
  // zero divisor and back() from an empty vector.
  if (degrees.empty()) return 1200.0 * static_cast<double>(degree);
  const int64_t repeat = FloorDiv(degree, size());
  const int64_t step = degree - repeat * size();
  const double within = step == 0 ? 0.0 : degrees[static_cast<size_t>(step - 1)].cents;
  return within + static_cast<double>(repeat) * degrees.back().cents;
}

ScalaReading<ScalaScale> ParseScl(std::string_view text) {
  if (std::string why = WholeTextRefusal(text); !why.empty()) return Refused<ScalaScale>(why);
  Lines lines(text);
  ScalaScale scale;
  const std::optional<std::string_view> description = lines.Next();
  if (!description) return Refused<ScalaScale>(Line(lines.number(), "no description line"));
  scale.description = std::string(*description);
  const std::optional<std::string_view> count_line = lines.Next();
  if (!count_line) return Refused<ScalaScale>(Line(lines.number(), "no number of notes"));
  const Bounded count = ReadBounded(*count_line, "the number of notes", 0, kMaxScalaDegrees);
  if (!count.error.empty()) return Refused<ScalaScale>(Line(lines.number(), count.error));
  scale.degrees.reserve(static_cast<size_t>(count.value));
  // Exactly the stated number of pitches is read; lines after them are left unread, and a blank
  // line among them is refused as no pitch.
  while (scale.size() < count.value) {
    const std::optional<std::string_view> line = lines.Next();
    if (!line)
      return Refused<ScalaScale>(Line(
          lines.number(),
          std::to_string(count.value) + " notes said, " + std::to_string(scale.size()) + " given"));
    Pitch pitch = ReadPitch(*line);
    if (!pitch.error.empty()) return Refused<ScalaScale>(Line(lines.number(), pitch.error));
    scale.degrees.push_back(pitch.degree);
  }
  return {std::move(scale), {}};
}

ScalaReading<ScalaKeyboardMap> ParseKbm(std::string_view text) {
  using Map = ScalaKeyboardMap;
  if (std::string why = WholeTextRefusal(text); !why.empty()) return Refused<Map>(why);
  Lines lines(text);
  Map map;
  // Each field's line, or a refusal naming what is missing.
  std::string missing;
  // On a missing line this stores the refusal in missing, which the caller returns when it gets
  // none.
  const auto next = [&](const char* name) {
    std::optional<std::string_view> line = lines.Next();
    if (!line) missing = Line(lines.number(), std::string("the text ends before ") + name);
    return line;
  };
  // An empty string means the value was stored in into; otherwise it is the complete refusal, line
  // number included.
  const auto bounded = [&](const char* name, int min, int max, int& into) -> std::string {
    const std::optional<std::string_view> line = next(name);
    if (!line) return missing;
    const Bounded value = ReadBounded(*line, name, min, max);
    if (!value.error.empty()) return Line(lines.number(), value.error);
    into = value.value;
    return {};
  };
  if (std::string why = bounded("the map's size", 0, kMaxScalaDegrees, map.map_size); !why.empty())
    return Refused<Map>(why);
  for (const KbmField& field : kKeyFields) {
    if (std::string why = bounded(field.name, field.min, field.max, map.*field.field); !why.empty())
      return Refused<Map>(why);
    // Tested as soon as the last key is read, so the refusal carries that key's line; the first
    // key is already known from the field order.
    if (field.field == &Map::last_key && map.last_key < map.first_key)
      return Refused<Map>(Line(lines.number(), "the last key " + std::to_string(map.last_key) +
                                                   " below the first " +
                                                   std::to_string(map.first_key)));
  }
  // The reference key is the last of kKeyFields, so the reader still stands on its line; reading
  // on would lose the number.
  map.reference_line = lines.number();
  {
    std::optional<std::string_view> line = next("the reference frequency");
    if (!line) return Refused<Map>(missing);
    std::string_view number = *line;
    SkipBlanks(number);
    // With a leading '+' or no number hz is empty, and the test below refuses it along with zero,
    // negative and infinite values.
    const std::optional<double> hz =
        number.starts_with('+') ? std::nullopt : LeadingDecimal(number);
    map.reference_hz = hz.value_or(0.0);
    if (!hz || !std::isfinite(map.reference_hz) || map.reference_hz <= 0.0)
      return Refused<Map>(Line(lines.number(), "the reference frequency '" +
                                                   std::string(number.substr(0, 20)) +
                                                   "' is not a positive number of hertz"));
  }
  if (std::string why = bounded("the octave degree", 0, kMaxScalaDegrees, map.octave_degree);
      !why.empty())
    return Refused<Map>(why);
  map.octave_degree_line = lines.number();
  // Sized in full before reading, so entries marked x and those the text ends before stay
  // unmapped.
  map.entries.assign(static_cast<size_t>(map.map_size), std::nullopt);
  for (int index = 0; index < map.map_size; ++index) {
    const std::optional<std::string_view> line = lines.Next();
    if (!line) break;  // the rest unmapped
    // Recorded before the x test, so that entry_lines and entries share an index.
    map.entry_lines.push_back(lines.number());
    std::string_view entry = *line;
    SkipBlanks(entry);
    if (entry.starts_with('x') || entry.starts_with('X')) continue;
    const Bounded degree = ReadBounded(entry, "a degree", 0, kMaxScalaDegrees);
    if (!degree.error.empty()) return Refused<Map>(Line(lines.number(), degree.error));
    map.entries[static_cast<size_t>(index)] = degree.value;
  }
  return {std::move(map), {}};
}

ScalaKeyboardMap DefaultKeyboardMap(int reference_key, double reference_hz) {
  ScalaKeyboardMap map;
  map.reference_key = reference_key;
  map.reference_hz = reference_hz;
  return map;
}

// Gives the refusal, or none when the map fits. A degree equal to the step count is allowed:
// degree 12 of a 12-note scale is its repeat interval.
std::optional<std::string> CheckMapAgainstScale(const ScalaKeyboardMap& map,
                                                const ScalaScale& scale) {
  const auto past = [&](int degree) {
    return "degree " + std::to_string(degree) + " of a " + std::to_string(scale.size()) +
           "-note scale";
  };
  // An empty scale counts as one step, matching Cents, where one degree is then 1200 cents.
  const int steps = std::max(scale.size(), 1);
  if (map.octave_degree > steps) return Line(map.octave_degree_line, past(map.octave_degree));
  for (size_t index = 0; index < map.entries.size(); ++index)
    if (map.entries[index] && *map.entries[index] > steps)
      return Line(index < map.entry_lines.size() ? map.entry_lines[index] : 0,
                  past(*map.entries[index]));
  // Without a degree for the reference key there is nothing to measure the other keys from.
  if (!KeyDegree(map, steps, map.reference_key))
    return Line(map.reference_line,
                "the reference key " + std::to_string(map.reference_key) + " is left unmapped");
  return std::nullopt;
}

// Gives none for a key outside the map's range, a map that does not fit the scale, or an unmapped
// key. The reference frequency is scaled by the distance in cents: 1200 below a reference of 440
// Hz gives 440 * 2^-1 = 220 Hz.
std::optional<double> ScalaFrequency(const ScalaScale& scale, const ScalaKeyboardMap* map,
                                     int key) {
  static const ScalaKeyboardMap kDefault = DefaultKeyboardMap(69, 440.0);
  const ScalaKeyboardMap& used = map != nullptr ? *map : kDefault;
  if (key < used.first_key || key > used.last_key || CheckMapAgainstScale(used, scale))
    return std::nullopt;
  const int steps = std::max(scale.size(), 1);
  const std::optional<int64_t> degree = KeyDegree(used, steps, key);
  const std::optional<int64_t> reference = KeyDegree(used, steps, used.reference_key);
  if (!degree || !reference) return std::nullopt;
  // In cents, so that keys far from the tonic but near the reference keep their precision.
  const double hz =
      used.reference_hz * std::exp2((scale.Cents(*degree) - scale.Cents(*reference)) / 1200.0);
  // A repeat interval may be as wide as 100000 cents, over 83 octaves, so a dozen or so repeats
  // can take the result to infinity or down to zero.
  if (!std::isfinite(hz) || hz <= 0.0) return std::nullopt;
  return hz;
}

}  // namespace qel::io
