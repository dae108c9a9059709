/*
 * Text goes in as lines and comes out as the bytes of a Standard MIDI File, or not at all: the
 * first thing that does not fit ends the conversion with no result. Lines hands out one line at a
 * time, and a LineReader on that line hands its tokens to the parser picked by the event's name.
 * Each parser appends only its own event's bytes; ConvertTrack puts the delta time before them and
 * wraps the finished track in a chunk. The tracks share one Lines, so each starts where the last
 * one stopped, and they must be converted in order.
 */
#include "midi/standard_midi_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

#include "files/output_file.h"
#include "midi/midi_bytes.h"

namespace qel {
namespace {

using Bytes = io::MidiBytes;
using io::PutBigEndian;
using io::PutVarLen;

constexpr int64_t kMaxVarLen = 0x0FFFFFFF;  // the largest value four bytes of 7 bits can hold
// Far beyond any real time, and no difference of two of them overflows.
constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max() / 4;
constexpr int64_t kMinTicks = -kMaxTicks;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number that is the whole of s and lies in [lo, hi]; a minus sign only when lo < 0.
std::optional<int64_t> Number(std::string_view s, int64_t lo, int64_t hi) {
  // from_chars takes a minus sign itself, so without this test "-0" would pass as 0 where only
  // digits are allowed.
  if (s.empty() || (s[0] == '-' && lo >= 0)) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end must be reached, so "12a" is refused although from_chars reads 12 from it; a number
  // too large for 64 bits comes back as an error in ec.
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// "key=<number>" as one word.
std::optional<int64_t> Field(std::string_view word, std::string_view key, int64_t lo, int64_t hi) {
  // A missing word arrives here empty and fails like a wrong key, so callers may read all their
  // fields first and test them together.
  if (!word.starts_with(key)) return std::nullopt;
  return Number(word.substr(key.size()), lo, hi);
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The tokens of one line: blank-separated words, or one quoted text.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  // Gives an empty view at the end of the line. No number, key or name matches an empty word, so a
  // missing token is refused by whoever asked for it.
  std::string_view Word() {
    SkipBlanks();
    size_t n = 0;
    while (n < rest_.size() && !IsBlank(rest_[n])) ++n;
    std::string_view word = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return word;
  }

  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }

  // A double-quoted text with backslash escapes, ending at a blank or the end of the line.
  std::optional<std::string> Quoted() {
    SkipBlanks();
    if (rest_.empty() || rest_[0] != '"') return std::nullopt;
    std::string text;
    size_t i = 1;
    for (;;) {
      if (i >= rest_.size() || rest_[i] == '\r') return std::nullopt;  // unterminated
      char c = rest_[i++];
      if (c == '"') break;
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      if (i >= rest_.size()) return std::nullopt;
      char e = rest_[i++];
      switch (e) {
        case '"':
          text.push_back('"');
          break;
        case '\\':
          text.push_back('\\');
          break;
        case 'n':
          text.push_back('\n');
          break;
        case 'r':
          text.push_back('\r');
          break;
        case 't':
          text.push_back('\t');
          break;
        case '0':
          text.push_back('\0');
          break;
        case 'x': {
          // Here i stands at the first hex digit, and both must lie within the line. For \x41 the
          // digits 4 and 1 give 4 * 16 + 1 = 65, the letter A.
          if (i + 2 > rest_.size()) return std::nullopt;
          std::optional<int> hi = HexDigit(rest_[i]), lo = HexDigit(rest_[i + 1]);
          if (!hi || !lo) return std::nullopt;
          text.push_back(static_cast<char>(*hi * 16 + *lo));
          i += 2;
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // Text stuck to the closing quote, as in "a"b, is refused rather than read as a further word.
    if (i < rest_.size() && !IsBlank(rest_[i])) return std::nullopt;
    rest_.remove_prefix(i);
    return text;
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }

  // A view into the caller's text, which must outlive the reader.
  std::string_view rest_;
};

// Each parser reads the rest of an event line and appends the event's bytes after its delta time.
using EventParser = bool (*)(LineReader&, Bytes&);

// The fields must come in the order ch, n, v. Channels count from 1 in the text and from 0 in the
// status byte's low four bits: a note on with ch=10 gives 0x90 | 9 = 0x99.
bool ChannelEvent(LineReader& in, Bytes& out, uint8_t status) {
  std::optional<int64_t> ch = Field(in.Word(), "ch=", 1, 16);
  std::optional<int64_t> note = Field(in.Word(), "n=", 0, 127);
  std::optional<int64_t> vel = Field(in.Word(), "v=", 0, 127);
  if (!ch || !note || !vel) return false;
  out.insert(out.end(), {static_cast<uint8_t>(status | (*ch - 1)), static_cast<uint8_t>(*note),
                         static_cast<uint8_t>(*vel)});
  return true;
}

bool NoteOn(LineReader& in, Bytes& out) { return ChannelEvent(in, out, 0x90); }
bool NoteOff(LineReader& in, Bytes& out) { return ChannelEvent(in, out, 0x80); }

bool MetaText(LineReader& in, Bytes& out, uint8_t type) {
  std::optional<std::string> text = in.Quoted();
  if (!text || static_cast<int64_t>(text->size()) > kMaxVarLen) return false;
  out.push_back(0xFF);
  out.push_back(type);
  // The length counts the bytes after the escapes are resolved, not the characters in the line.
  PutVarLen(out, static_cast<uint32_t>(text->size()));
  out.insert(out.end(), text->begin(), text->end());
  return true;
}

struct MetaKind {
  std::string_view name;
  uint8_t type;
  bool has_text;
};

constexpr MetaKind kMetaKinds[] = {
    {"TrkName", 0x03, true},
    {"Copyright", 0x02, true},
    {"TrkEnd", 0x2F, false},
};

bool Meta(LineReader& in, Bytes& out) {
  std::string_view name = in.Word();
  for (const MetaKind& kind : kMetaKinds) {
    if (name != kind.name) continue;
    if (kind.has_text) return MetaText(in, out, kind.type);
    // An event without text still carries a length byte, here zero.
    out.insert(out.end(), {0xFF, kind.type, 0x00});
    return true;
  }
  return false;
}

bool TimeSig(LineReader& in, Bytes& out) {
  std::string_view fraction = in.Word();
  size_t slash = fraction.find('/');
  if (slash == std::string_view::npos) return false;
  std::optional<int64_t> num = Number(fraction.substr(0, slash), 0, 255);
  std::optional<int64_t> denom = Number(fraction.substr(slash + 1), 1, int64_t{1} << 30);
  std::optional<int64_t> clocks = Number(in.Word(), 0, 255);
  std::optional<int64_t> n32 = Number(in.Word(), 0, 255);
  // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero would
  // pass this test too, so the lower bound of 1 above has to keep it out.
  if (!num || !denom || !clocks || !n32 || (*denom & (*denom - 1)) != 0) return false;
  uint8_t log2_denom = 0;
  while ((int64_t{1} << log2_denom) < *denom) ++log2_denom;
  // The denominator is stored as its power of two: "6/8 24 8" becomes FF 58 04 06 03 18 08.
  out.insert(out.end(), {0xFF, 0x58, 0x04, static_cast<uint8_t>(*num), log2_denom,
                         static_cast<uint8_t>(*clocks), static_cast<uint8_t>(*n32)});
  return true;
}

bool Tempo(LineReader& in, Bytes& out) {
  std::optional<int64_t> us_per_quarter = Number(in.Word(), 0, 0xFFFFFF);
  if (!us_per_quarter) return false;
  out.insert(out.end(), {0xFF, 0x51, 0x03});
  // Three bytes hold exactly the range allowed above; 500000 microseconds a quarter note becomes
  // 07 A1 20.
  PutBigEndian(out, static_cast<uint32_t>(*us_per_quarter), 3);
  return true;
}

struct EventKind {
  std::string_view name;
  EventParser parse;
};

constexpr EventKind kEventKinds[] = {
    {"On", NoteOn}, {"Off", NoteOff}, {"Meta", Meta}, {"TimeSig", TimeSig}, {"Tempo", Tempo},
};

// Hands out the non-empty lines of the text, without their line ends.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> Next() {
    while (!rest_.empty()) {
      size_t end = rest_.find('\n');
      std::string_view line = rest_.substr(0, end);
      // A last line without a line end gives npos, and npos + 1 wraps to 0: without this case
      // nothing would be removed and the loop would never finish.
      rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
      // Cut before the test for emptiness, since a carriage return is no blank: a bare CR LF line
      // would otherwise count as content, and a line's last word would keep the CR.
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!LineReader(line).AtEnd()) return line;
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
};

// A line that is exactly one given word.
bool IsKeywordLine(std::optional<std::string_view> line, std::string_view word) {
  if (!line) return false;
  LineReader in(*line);
  return in.Word() == word && in.AtEnd();
}

// Converts the lines from "MTrk" to "TrkEnd" into a whole MTrk chunk.
bool ConvertTrack(Lines& lines, Bytes& out) {
  if (!IsKeywordLine(lines.Next(), "MTrk")) return false;
  Bytes track;
  int64_t written_ticks = 0;  // absolute time of the last event written
  bool ended = false;         // Meta TrkEnd seen
  for (;;) {
    std::optional<std::string_view> line = lines.Next();
    if (!line) return false;
    if (IsKeywordLine(line, "TrkEnd")) break;
    // After Meta TrkEnd only the closing TrkEnd line may come.
    if (ended) return false;
    LineReader in(*line);
    std::optional<int64_t> ticks = Number(in.Word(), kMinTicks, kMaxTicks);
    std::string_view name = in.Word();
    if (!ticks) return false;
    Bytes event;
    bool known = false;
    for (const EventKind& kind : kEventKinds) {
      if (name != kind.name) continue;
      if (!kind.parse(in, event)) return false;
      known = true;
      break;
    }
    if (!known || !in.AtEnd()) return false;
    // A time that goes backwards cannot be written as a delta: the event follows at once.
    int64_t delta = std::max<int64_t>(0, *ticks - written_ticks);
    if (delta > kMaxVarLen) return false;
    // Moves on by what was written, not to the time read, so a backward time leaves the clock
    // alone. Times 100, 90, 120 give deltas 100, 0, 20, and the third event still lands at 120.
    written_ticks += delta;
    PutVarLen(track, static_cast<uint32_t>(delta));
    track.insert(track.end(), event.begin(), event.end());
    // Told by the bytes: a note event also has three but starts with 0x8n or 0x9n, and an empty
    // text event has another type byte.
    ended = event.size() == 3 && event[0] == 0xFF && event[1] == 0x2F;
  }
  // The chunk's length field has 32 bits, so a longer track could not state its size.
  if (!ended || track.size() > std::numeric_limits<uint32_t>::max()) return false;
  io::PutChunk(out, "MTrk", track);
  return true;
}

}  // namespace

std::optional<Bytes> ConvertMidiText(std::string_view text) {
  Lines lines(text);
  std::optional<std::string_view> header = lines.Next();
  if (!header) return std::nullopt;
  LineReader in(*header);
  if (in.Word() != "MFile") return std::nullopt;
  std::optional<int64_t> format = Number(in.Word(), 0, 2);
  std::optional<int64_t> ntrks = Number(in.Word(), 1, 0xFFFF);
  // The top bit stays clear because in a MIDI header it marks a division in SMPTE time rather than
  // ticks per quarter note.
  std::optional<int64_t> division = Number(in.Word(), 1, 0x7FFF);
  if (!format || !ntrks || !division || !in.AtEnd() || (*format == 0 && *ntrks != 1)) {
    return std::nullopt;
  }

  Bytes out;
  io::PutHeaderChunk(out, static_cast<uint16_t>(*format), static_cast<uint16_t>(*ntrks),
                           static_cast<uint16_t>(*division));
  for (int64_t t = 0; t < *ntrks; ++t) {
    if (!ConvertTrack(lines, out)) return std::nullopt;
  }
  // Empty lines at the end are fine, since Next passes over them.
  if (lines.Next()) return std::nullopt;  // nothing may follow the last track
  return out;
}

bool WriteStandardMidiFile(std::string_view text, const std::string& mid_path) {
  // Converted in memory first, so a text that fails never touches mid_path.
  std::optional<Bytes> smf = ConvertMidiText(text);
  if (!smf) {
    std::fprintf(stderr, "qel30g8: cannot write the MIDI file %s: its recording does not convert\n",
                 mid_path.c_str());
    return false;
  }
  // Said, unlike the recording's own faults: the .mid is written whole or not at all, as any
  // output.
  return io::WriteWholeFile(mid_path, "MIDI file", *smf);
}

}  // namespace qel
