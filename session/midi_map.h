// What MIDI messages coming in ask for: each binding ties a note, a controller or a program change
// to an action of the action table, and a message mapped gives the key of that action, so it takes
// the key's path (its effect, its feedback, the journal).
//
// The default mapping, for any keyboard controller, on every channel:
//   program change 0..9          generator 1..10 (F1..F10)
//   notes 60..69 (C4..A4)        generator 1..10
//   note 70 (A#4)                next drawing (Space)
//   note 71 (B4)                 the same drawing again (Enter)
//   CC 1, modulation wheel       scale: the next up, the previous down
//   CC 7, volume                 tempo 10 up, 10 down
//   CC 10, pan                   pitch a semitone up, down
//   CC 74, brightness            symmetry: the knob's position chooses among the modes
//   CC 64, sustain pedal         pause while held
//
// A map file, plain text, one binding a line (# begins a comment):
//   KIND CHANNEL NUMBER ACTION [VALUE]
//   KIND     note, cc or program
//   CHANNEL  1..16, or any
//   NUMBER   the note, controller or program: 0..127
//   ACTION   an action's name (kActionNames)
//   VALUE    what the action's key gives: a generator 1..10, a step (+1, -12, +10...), a symmetry
//            mode (1..10, 20..100 by tens, 101); none for the actions without one
// A note binding acts on note on, a program binding on its program change. A controller acts as
// it moves: bound to a step, each 8 of its travel make a step (a jump of 24 three), up as the value
// says, down the other way; bound to generator or symmetry without a value, its position chooses
// among them; bound to anything else it acts when it goes from below 64 to 64 or more (a pedal or a
// button pressed), and a controller bound to pause ends the pause when it goes back below 64.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_text.h"
#include "midi/midi_in_parser.h"
#include "session/program_actions.h"

namespace qel::io {

enum class MidiTrigger : uint8_t { kNote, kControl, kProgram };

inline constexpr int8_t kAnyChannel = -1;
// A controller's value: its position chooses among the action's keys.
inline constexpr int16_t kByPosition = INT16_MIN;
// The travel of a controller that makes one step.
inline constexpr int kControlUnitsPerStep = 8;

struct MidiBinding {
  MidiTrigger trigger;
  int8_t channel;  // 0..15, or kAnyChannel
  uint8_t number;  // the note, controller or program
  ProgramAction action;
  int16_t value = 0;  // as the action's key gives it (ActionKey), or kByPosition
  constexpr bool operator==(const MidiBinding&) const = default;
};

std::vector<MidiBinding> DefaultMidiBindings();

// A map file is refused whole when larger than this, or when not text; a line longer than
// kMaxMidiMapLine is refused.
inline constexpr int64_t kMaxMidiMapBytes = 64 * 1024;
inline constexpr size_t kMaxMidiMapLine = 200;
// Refusals said, at most; the rest are counted.
inline constexpr size_t kMaxMidiMapRefusals = 20;

struct MidiMapReading {
  std::vector<MidiBinding> bindings;  // from the lines taken
  std::vector<std::string> refusals;  // one a refused line, "line N: why"; or the file's
  bool refused_whole = false;         // nothing taken: not text, too large, not readable
};

// The bindings of a map file's text, every bad line refused with its reason and the rest taken.
MidiMapReading ParseMidiMap(std::string_view text);
// The same from the file at path: only a regular file, never more than kMaxMidiMapBytes.
MidiMapReading LoadMidiMap(const std::string& path);

// A binding as a map file's line (no newline); it reads back as the same binding.
std::string MidiBindingLine(const MidiBinding& binding);

// The key of an action with a value, as kActionKeys has it; empty when no key gives it.
KeyText ActionKeyFor(ProgramAction action, int16_t value);

// Messages to keys through bindings. It keeps where each controller was, for steps and switches.
class MidiMap {
 public:
  explicit MidiMap(std::vector<MidiBinding> bindings);
  // The key the message stands for; empty for none. *times: how often it is meant (a controller
  // moved by several steps at once), 1 for anything but a step.
  KeyText KeyFor(const MidiMessage& message, int* times = nullptr);

 private:
  static constexpr uint8_t kUnknown = 0xFF;
  std::vector<MidiBinding> bindings_;
  std::array<uint8_t, 16 * 128> control_state_{};  // by channel and controller
};

}  // namespace qel::io
