// The program's actions and the keys that stand for them: the one vocabulary of what a user can
// ask. The key handler runs from it (commands/key_handler.cpp gives each action its effect); the
// manual page and the page's pad are written from it at build time, and a test holds the panel's
// help lines to it. Every other way in (MIDI, OSC, a plugin's parameters) is to name actions by it.
//
// To add a key: a row in kActionKeys (and, for an action of its own, a name in ProgramAction and
// kActionNames and an effect in the key handler's table).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/key_names.h"
#include "machine/key_text.h"
#include "machine/sound/music_string.h"

namespace qel::io {

enum class ProgramAction : uint8_t {
  kGenerator,
  kNextDrawing,
  kSameDrawing,
  kMusic,
  kRecording,
  kPause,
  kPauseThenBegin,
  kEscape,
  kQuit,
  kPanel,
  kPitch,
  kScale,
  kTempo,
  kRhythm,
  kTexture,
  kXVoice,
  kYVoice,
  kImprovise,
  kNormalNotes,
  kStaccatoNotes,
  kLegatoNotes,
  kCompression,
  kTrace,
  kSymmetry,
  kSetTempo,  // a tempo as it is, from a followed clock
  kNothing,   // a key the program knows and lets pass
};

// What the value of an action's key means.
enum class ActionValue : uint8_t {
  kNone,
  kGeneratorNumber,  // from 1 (generators/generators.h)
  kStep,             // added to what it steps: semitones, scales, beats a minute, compression
  kSym,              // a symmetry mode's Sym (program/symmetry.h)
  kBeatsAMinute,     // a tempo, within the program's range
};

struct ActionName {
  ProgramAction action;
  std::string_view name;
  ActionValue value;
};

inline constexpr auto kActionNames = std::to_array<ActionName>({
    {ProgramAction::kGenerator, "generator", ActionValue::kGeneratorNumber},
    {ProgramAction::kNextDrawing, "next-drawing", ActionValue::kNone},
    {ProgramAction::kSameDrawing, "same-drawing", ActionValue::kNone},
    {ProgramAction::kMusic, "music", ActionValue::kNone},
    {ProgramAction::kRecording, "recording", ActionValue::kNone},
    {ProgramAction::kPause, "pause", ActionValue::kNone},
    {ProgramAction::kPauseThenBegin, "pause-then-begin", ActionValue::kNone},
    {ProgramAction::kEscape, "escape", ActionValue::kNone},
    {ProgramAction::kQuit, "quit", ActionValue::kNone},
    {ProgramAction::kPanel, "panel", ActionValue::kNone},
    {ProgramAction::kPitch, "pitch", ActionValue::kStep},
    {ProgramAction::kScale, "scale", ActionValue::kStep},
    {ProgramAction::kTempo, "tempo", ActionValue::kStep},
    {ProgramAction::kRhythm, "rhythm", ActionValue::kNone},
    {ProgramAction::kTexture, "texture", ActionValue::kNone},
    {ProgramAction::kXVoice, "x-voice", ActionValue::kNone},
    {ProgramAction::kYVoice, "y-voice", ActionValue::kNone},
    {ProgramAction::kImprovise, "improvise", ActionValue::kNone},
    {ProgramAction::kNormalNotes, "normal-notes", ActionValue::kNone},
    {ProgramAction::kStaccatoNotes, "staccato-notes", ActionValue::kNone},
    {ProgramAction::kLegatoNotes, "legato-notes", ActionValue::kNone},
    {ProgramAction::kCompression, "compression", ActionValue::kStep},
    {ProgramAction::kTrace, "trace", ActionValue::kNone},
    {ProgramAction::kSymmetry, "symmetry", ActionValue::kSym},
    {ProgramAction::kSetTempo, "set-tempo", ActionValue::kBeatsAMinute},
    {ProgramAction::kNothing, "nothing", ActionValue::kNone},
});
inline constexpr size_t kActionCount = kActionNames.size();
static_assert(
    [] {
      for (size_t i = 0; i < kActionCount; ++i)
        if (size_t(kActionNames[i].action) != i) return false;
      return size_t(ProgramAction::kNothing) + 1 == kActionCount;
    }(),
    "kActionNames has every action, in the order of ProgramAction");

// A key, or a run of keys of consecutive codes, as the key script names them: "M", "Space",
// "code:178", "F1..F10", "tempo:40..tempo:250". A name that is no key does not compile.
struct KeyRange {
  consteval KeyRange(const char* text) : names(text) {  // NOLINT: written as the names
    const size_t dots = names.find("..");
    first = KeyOf(names.substr(0, dots));
    last = dots == std::string_view::npos ? first : KeyOf(names.substr(dots + 2));
    if (!SameKind(first, last) || last.code() < first.code()) throw "not a run of keys";
  }
  constexpr int size() const { return last.code() - first.code() + 1; }
  constexpr KeyText at(int i) const {
    const auto code = uint8_t(first.code() + i);
    if (first.is_setting()) return KeyText::Setting(first.setting(), code);
    return first.is_extended() ? KeyText::Extended(code) : KeyText::Char(code);
  }
  // The position of the key in the run, or -1.
  constexpr int find(KeyText key) const {
    if (key.empty() || !SameKind(key, first)) return -1;
    return key.code() >= first.code() && key.code() <= last.code() ? key.code() - first.code() : -1;
  }

  std::string_view names;
  KeyText first, last;

 private:
  static constexpr bool SameKind(KeyText a, KeyText b) {
    return a.size() == b.size() && (!a.is_setting() || a.setting() == b.setting());
  }
  static consteval uint8_t Decimal(std::string_view digits) {
    int code = 0;
    for (const char digit : digits) code = code * 10 + (digit - '0');
    return uint8_t(code);
  }
  static consteval KeyText KeyOf(std::string_view name) {
    if (name.size() == 1) return KeyText::Char(uint8_t(name[0]));
    if (name.starts_with("code:")) return KeyText::Char(Decimal(name.substr(5)));
    for (const NamedSetting& setting : kNamedSettings)
      if (name.starts_with(setting.name) && name.substr(setting.name.size()).starts_with(':'))
        return KeyText::Setting(setting.what, Decimal(name.substr(setting.name.size() + 1)));
    return NamedKeyText(name);
  }
};

// A key's row: the action, the value its first key gives (each next key of a run one more), what
// it does, the label of its button on the page's pad, and the panel's help line that names it.
struct ActionKey {
  KeyRange keys;
  ProgramAction action;
  int16_t value;
  std::string_view help;   // for the manual page and the pad; a run of generators or symmetry
                           // modes is named from its table
  std::string_view label;  // on the pad; empty: no button. A run: the names of what it chooses
  std::string_view panel;  // the line exactly as the panel shows it; empty: none names the key
};

inline constexpr std::string_view kByName = "*";  // a run's label: each key named by its value

// A letter answers in either case (its row names the capital). The pad's buttons come in this
// order.
inline constexpr auto kActionKeys = std::to_array<ActionKey>({
    {"F1..F10", ProgramAction::kGenerator, 1, "the generator", kByName, ""},
    {"Shift+F1..Shift+F10", ProgramAction::kGenerator, 1, "the generator", "", ""},
    {"Space", ProgramAction::kNextDrawing, 0, "the next drawing, with new parameters", "Next",
     "Space: Next"},
    {"Enter", ProgramAction::kSameDrawing, 0, "the same drawing again from its start", "Again",
     "<CR>: Repeat"},
    {"M", ProgramAction::kMusic, 0, "music on and off", "Music", "M: Music toggle"},
    {"W", ProgramAction::kRecording, 0,
     "recording on and off: TXT2MIDI.nnn, with TXT2MIDI.nnn.mid beside it", "Record",
     "W: Write MIDI"},
    {"P", ProgramAction::kPause, 0, "pause until a key", "Pause", "P: Pause"},
    {"B", ProgramAction::kPauseThenBegin, 0, "pause, then begin the drawing anew with the next key",
     "Begin", "B: Pause/Begin"},
    {"Esc", ProgramAction::kEscape, 0,
     "end the drawings, closing a recording at once; one more key ends the program", "End",
     "Esc: Quit"},
    {"Q", ProgramAction::kQuit, 0, "end the drawings; one more key ends the program", "",
     "Q: Quit"},
    {"code:178", ProgramAction::kPanel, 0,
     "hide or show the panel (Alt with keypad 1 7 8; F12 in the window and the page)", "Panel", ""},
    {"Up", ProgramAction::kPitch, +1, "the pitch one step up", "Pitch +", "\x18\x19:     Pitch"},
    {"Down", ProgramAction::kPitch, -1, "the pitch one step down", "Pitch \u2212",
     "\x18\x19:     Pitch"},
    {"Left", ProgramAction::kScale, -1, "the previous of the 21 scales", "Scale \u2212",
     "Lft/Rt: Scale"},
    {"Right", ProgramAction::kScale, +1, "the next of the 21 scales", "Scale +", "Lft/Rt: Scale"},
    {"Home", ProgramAction::kTempo, +10, "tempo 10 up", "Tempo +", "H/E:    Tempo"},
    {"End", ProgramAction::kTempo, -10, "tempo 10 down", "Tempo \u2212", "H/E:    Tempo"},
    {"PgUp", ProgramAction::kPitch, +12, "an octave up", "Octave +", "PU/D:   Octave"},
    {"PgDn", ProgramAction::kPitch, -12, "an octave down", "Octave \u2212", "PU/D:   Octave"},
    {"R", ProgramAction::kRhythm, 0, "rhythm: the meter, double or triple", "", "R: Rhythm"},
    {"T", ProgramAction::kTexture, 0, "texture on and off", "", "T: Texture"},
    {"X", ProgramAction::kXVoice, 0, "the voice of the x coordinate on and off", "", "X: X on/off"},
    {"Y", ProgramAction::kYVoice, 0, "the voice of the y coordinate on and off", "", "Y: Y on/off"},
    {"I", ProgramAction::kImprovise, 0, "improvise on and off", "", "I: Improvise"},
    {"N", ProgramAction::kNormalNotes, 0, "normal notes", "", "N: Normal"},
    {"S", ProgramAction::kStaccatoNotes, 0, "staccato notes", "", "S: Staccato"},
    {"L", ProgramAction::kLegatoNotes, 0, "legato notes", "", "L: Legato"},
    {"Ctrl+Up", ProgramAction::kCompression, +1, "the compression factor 1 up", "",
     "\x18\x19:     CF(1)"},
    {"Ctrl+Down", ProgramAction::kCompression, -1, "the compression factor 1 down", "",
     "\x18\x19:     CF(1)"},
    {"Ctrl+PgUp", ProgramAction::kCompression, +10, "the compression factor 10 up", "",
     "PU/D:   CF(10)"},
    {"Ctrl+PgDn", ProgramAction::kCompression, -10, "the compression factor 10 down", "",
     "PU/D:   CF(10)"},
    {"Ctrl+Home", ProgramAction::kCompression, +100, "the compression factor 100 up", "",
     "H/E:    CF(100)"},
    {"Ctrl+End", ProgramAction::kCompression, -100, "the compression factor 100 down", "",
     "H/E:    CF(100)"},
    {"Ctrl+5", ProgramAction::kTrace, 0, "trace on and off", "", "5:      Trace"},
    {"Ctrl+Left..Ctrl+Right", ProgramAction::kNothing, 0, "", "", ""},
    {"Ctrl+Ins..Ctrl+Del", ProgramAction::kNothing, 0, "", "", ""},
    {"1", ProgramAction::kSymmetry, 1, "symmetry: the point only", kByName, ""},
    {"2..9", ProgramAction::kSymmetry, 2, "symmetry: the point turned around the centre, n-fold",
     kByName, ""},
    {"0", ProgramAction::kSymmetry, 10, "symmetry: turned ten-fold", kByName, ""},
    {"!", ProgramAction::kSymmetry, 101,
     "symmetry: the point's mirror image through the centre instead of the point", kByName, ""},
    {"@", ProgramAction::kSymmetry, 20, "symmetry: mirrored left to right", kByName, ""},
    {"#", ProgramAction::kSymmetry, 30, "symmetry: mirrored top to bottom", kByName, ""},
    {"$", ProgramAction::kSymmetry, 40, "symmetry: a half-size copy", kByName, ""},
    {"%", ProgramAction::kSymmetry, 50, "symmetry: folded into the four corners of the picture",
     kByName, ""},
    {"^", ProgramAction::kSymmetry, 60, "symmetry: three mirror images", kByName, ""},
    {"&", ProgramAction::kSymmetry, 70, "symmetry: one copy shifted by a random amount", kByName,
     ""},
    {"*", ProgramAction::kSymmetry, 80, "symmetry: a copy 1.2 times the size", kByName, ""},
    {"(", ProgramAction::kSymmetry, 90, "symmetry: copies at 0.5 and 1.2 times the size", kByName,
     ""},
    {")", ProgramAction::kSymmetry, 100, "symmetry: copies at 0.2, 0.8, 0.4 and 0.6 times the size",
     kByName, ""},
    // No keyboard gives these: a followed clock's tempo comes this way, and a key script may too.
    {"tempo:40..tempo:250", ProgramAction::kSetTempo, 40,
     "the tempo in beats a minute, as a followed clock sets it", "", ""},
});

static_assert(
    [] {
      for (const ActionKey& row : kActionKeys)
        if (row.action == ProgramAction::kSetTempo)
          return row.value == kMinProgramTempo &&
                 row.value + row.keys.size() - 1 == kMaxProgramTempo;
      return false;
    }(),
    "the tempo keys span the program's tempo range");

// What a key asks for: its row, and the value of the key within it.
struct KeyAction {
  const ActionKey* row;
  int16_t value;
};

// The row of the key (a small letter as its capital); nothing for a key the program ignores.
std::optional<KeyAction> FindKeyAction(KeyText key);

// The key that chooses the generator of this number (from 1): F3 for 3; empty where none does.
constexpr KeyText GeneratorKey(int number) {
  for (const ActionKey& row : kActionKeys) {
    const int i = number - row.value;
    if (row.action == ProgramAction::kGenerator && i >= 0 && i < row.keys.size())
      return row.keys.at(i);
  }
  return {};
}

}  // namespace qel::io
