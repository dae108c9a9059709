/*
 * Parses a music string into a list of commands in one pass from left to right. A reader first
 * strips blanks and folds case; then each letter is looked up in one of two tables, one for the
 * modes after M and one for the letters that take a number. The first bad command ends the parse
 * with a fresh result that holds only the error, so commands already gathered are dropped.
 */
#include "machine/sound/music_string.h"

#include <array>
#include <cctype>

namespace qel::io {
namespace {

using Kind = MusicCommand::Kind;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct NumberCommand {
  char letter;
  Kind kind;
  int min, max;
  const char* name;
};
constexpr std::array<NumberCommand, 3> kNumberCommands{{
    {'L', Kind::kLength, kMinLength, kMaxLength, "length"},
    {'T', Kind::kTempo, kMinAcceptedTempo, kMaxAcceptedTempo, "tempo"},
    {'N', Kind::kNote, kMinNote, kMaxNote, "note"},
}};

struct ModeCommand {
  char letter;  // after 'M'
  Kind kind;
  Articulation articulation;
};
constexpr std::array<ModeCommand, 5> kModeCommands{{
    {'F', Kind::kForeground, Articulation::kNormal},
    {'B', Kind::kBackground, Articulation::kNormal},
    {'N', Kind::kArticulation, Articulation::kNormal},
    {'S', Kind::kArticulation, Articulation::kStaccato},
    {'L', Kind::kArticulation, Articulation::kLegato},
}};

// Reads the text with blanks removed and letters in upper case.
class Reader {
 public:
  explicit Reader(std::string_view music) {
    // Blanks go even from inside a number: "T 1 20" reads as T120.
    for (char c : music) {
      if (!IsBlank(c)) text_.push_back(Upper(c));
    }
  }
  bool done() const { return pos_ >= text_.size(); }
  // The end reads as '\0', which is no digit, so number reading stops there without a separate
  // test.
  char peek() const { return done() ? '\0' : text_[pos_]; }
  char next() { return done() ? '\0' : text_[pos_++]; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// Digits after an optional '='; large values saturate so that they are refused, not wrapped.
bool ReadNumber(Reader& r, int* value) {
  if (r.peek() == '=') r.next();
  if (!std::isdigit(static_cast<unsigned char>(r.peek()))) return false;
  long v = 0;
  while (std::isdigit(static_cast<unsigned char>(r.peek()))) {
    v = v * 10 + (r.next() - '0');
    // From 1000000 the next step reaches at most 10000009, which fits a 32-bit long, and the held
    // value stays above every maximum in the table.
    if (v > 1000000) v = 1000000;
  }
  *value = static_cast<int>(v);
  return true;
}

MusicParse Refuse(std::string why) {
  MusicParse p;
  p.error = std::move(why);
  return p;
}

}  // namespace

MusicParse ParseMusicString(std::string_view music) {
  MusicParse result;
  Reader r(music);
  while (!r.done()) {
    const char letter = r.next();
    if (letter == 'M') {
      // The mode letter is taken here, so the L of "ML" is not read as a length; "MN46" sets the
      // articulation and is then refused at the 4.
      const char mode = r.next();
      bool found = false;
      for (const ModeCommand& m : kModeCommands) {
        if (m.letter == mode) {
          result.commands.push_back({m.kind, 0, m.articulation});
          found = true;
          break;
        }
      }
      if (!found)
        return Refuse(std::string("unknown command M") + (mode ? std::string(1, mode) : ""));
      continue;
    }
    const NumberCommand* command = nullptr;
    for (const NumberCommand& c : kNumberCommands) {
      if (c.letter == letter) command = &c;
    }
    if (!command) return Refuse(std::string("unknown command ") + letter);
    int value = 0;
    if (!ReadNumber(r, &value)) return Refuse(std::string("missing number after ") + letter);
    if (value < command->min || value > command->max) {
      return Refuse(std::string(command->name) + " " + std::to_string(value) + " out of range " +
                    std::to_string(command->min) + ".." + std::to_string(command->max));
    }
    result.commands.push_back({command->kind, value, Articulation::kNormal});
  }
  return result;
}

}  // namespace qel::io
