/*
 * Reads a MIDI map into bindings, writes bindings back as lines, and turns incoming messages into
 * the keys they are bound to. LoadMidiMap passes the file's text to ParseMidiMap, which keeps the
 * good lines and reports the bad ones. MidiMap::KeyFor then looks up a message's binding and gets
 * the key from ActionKeyFor, the same lookup that decides at parse time whether a stated value is
 * possible. KeyFor remembers each controller's last state by channel, so its messages must come in
 * the order they were received.
 */
#include "session/midi_map.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "files/input_text.h"

namespace qel::io {
namespace {

using A = ProgramAction;

// In MidiTrigger's order: ParseBinding casts a position here to the enum, and MidiBindingLine
// indexes with the enum.
constexpr auto kTriggerNames = std::to_array<std::string_view>({"note", "cc", "program"});

struct DefaultRun {
  MidiTrigger trigger;
  uint8_t first_number;
  int count;  // numbers from first_number, each with the next value
  ProgramAction action;
  int16_t first_value;
};
// The note runs must not meet: notes 60 to 69 take generators 1 to 10, so the next free note is
// 70. KeyFor takes the first match, and a binding that overlapped an earlier one would be hidden.
constexpr auto kDefaultRuns = std::to_array<DefaultRun>({
    {MidiTrigger::kProgram, 0, 10, A::kGenerator, 1},
    {MidiTrigger::kNote, 60, 10, A::kGenerator, 1},
    {MidiTrigger::kNote, 70, 1, A::kNextDrawing, 0},
    {MidiTrigger::kNote, 71, 1, A::kSameDrawing, 0},
    {MidiTrigger::kControl, 1, 1, A::kScale, +1},
    {MidiTrigger::kControl, 7, 1, A::kTempo, +10},
    {MidiTrigger::kControl, 10, 1, A::kPitch, +1},
    {MidiTrigger::kControl, 74, 1, A::kSymmetry, kByPosition},
    {MidiTrigger::kControl, 64, 1, A::kPause, 0},
});

// Needs kActionNames to have its entries in ProgramAction's order.
const ActionName& NameOf(ProgramAction action) { return kActionNames[size_t(action)]; }

// The values the action's keys give, in the order of kActionKeys, each once.
std::vector<int16_t> ActionValues(ProgramAction action) {
  // KeyFor uses positions in this list as the choices of a controller, so a value listed twice
  // would get a double share of the travel.
  std::vector<int16_t> values;
  for (const ActionKey& row : kActionKeys)
    if (row.action == action)
      for (int i = 0; i < row.keys.size(); ++i)
        if (std::find(values.begin(), values.end(), row.value + i) == values.end())
          values.push_back(int16_t(row.value + i));
  return values;
}

// A decimal number in [low, high]; a signed one begins with + or -, any other with a digit.
std::optional<int> Number(std::string_view word, int low, int high, bool is_signed = false) {
  // The sign must be there exactly when asked for: "10" is refused as a step and "+10" as a plain
  // number.
  if (is_signed != (word.starts_with('+') || word.starts_with('-'))) return std::nullopt;
  // std::from_chars takes a minus but no plus.
  if (word.starts_with('+')) word.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The end check refuses trailing characters, as in "7x"; a number too large for int comes back
  // as an error.
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < low ||
      value > high)
    return std::nullopt;
  return value;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t at = 0;;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return words;
    // The last word has no blank after it; npos is then cut down to the line's length.
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

// "any" meets every channel, so 'note any 60' overlaps 'note 3 60', while channels 2 and 3 don't
// overlap each other.
bool Overlap(const MidiBinding& a, const MidiBinding& b) {
  return a.trigger == b.trigger && a.number == b.number &&
         (a.channel == b.channel || a.channel == kAnyChannel || b.channel == kAnyChannel);
}

// The binding a line states, or why it states none.
std::optional<MidiBinding> ParseBinding(std::string_view line, std::string* why) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 4 || words.size() > 5) {
    *why = "a binding is KIND CHANNEL NUMBER ACTION [VALUE], as 'cc 1 7 tempo +10'";
    return std::nullopt;
  }
  const auto kind = std::find(kTriggerNames.begin(), kTriggerNames.end(), words[0]);
  if (kind == kTriggerNames.end()) {
    *why = "unknown kind '" + std::string(words[0]) + "' (note, cc or program)";
    return std::nullopt;
  }
  // Channels are counted from 1 here and stored from 0. Adding 1 to kAnyChannel lets the shared
  // subtraction below bring it back unchanged.
  const std::optional<int> channel = words[1] == "any" ? kAnyChannel + 1 : Number(words[1], 1, 16);
  if (!channel) {
    *why = "bad channel '" + std::string(words[1]) + "' (1 to 16, or any)";
    return std::nullopt;
  }
  const std::optional<int> number = Number(words[2], 0, 127);
  if (!number) {
    *why = "bad number '" + std::string(words[2]) + "' (0 to 127)";
    return std::nullopt;
  }
  const auto name = std::find_if(kActionNames.begin(), kActionNames.end(),
                                 [&](const ActionName& n) { return n.name == words[3]; });
  if (name == kActionNames.end()) {
    *why = "unknown action '" + std::string(words[3]) + "'";
    return std::nullopt;
  }
  // 'cc 1 7 tempo +10' gives a control trigger, channel 0 and number 7; the value 10 is filled in
  // further down.
  MidiBinding binding{MidiTrigger(kind - kTriggerNames.begin()), int8_t(*channel - 1),
                      uint8_t(*number), name->action, 0};
  const std::string action(name->name);
  if (name->value == ActionValue::kNone) {
    if (words.size() == 5) {
      *why = action + " takes no value";
      return std::nullopt;
    }
    return binding;
  }
  // Without a value a controller picks among the action's values by its position. A step action
  // still needs one, for the size and direction of the step, and a note or program has no position
  // to pick by.
  if (words.size() == 4) {
    if (binding.trigger == MidiTrigger::kControl && name->value != ActionValue::kStep) {
      binding.value = kByPosition;
      return binding;
    }
    *why = action + " needs a value";
    return std::nullopt;
  }
  // The bounds make the cast to int16_t exact; whether the action has such a value is settled by
  // ActionKeyFor finding a key.
  const std::optional<int> value = Number(words[4], -1000, 1000, name->value == ActionValue::kStep);
  if (!value || ActionKeyFor(name->action, int16_t(*value)).empty()) {
    std::string values;
    for (const int16_t v : ActionValues(name->action))
      values += (values.empty() ? "" : " ") +
                std::string(name->value == ActionValue::kStep && v > 0 ? "+" : "") +
                std::to_string(v);
    *why = "bad value '" + std::string(words[4]) + "' for " + action + " (one of " + values + ")";
    return std::nullopt;
  }
  binding.value = int16_t(*value);
  return binding;
}

// Bytes from 0x80 up pass, so comments may be in UTF-8. The cast matters: where char is signed
// those bytes are negative and would count as control characters.
bool IsText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = uint8_t(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
  });
}

// No bindings and one reason; the flag tells this from a map in which single lines were refused.
MidiMapReading RefusedWhole(std::string why) {
  MidiMapReading reading;
  reading.refusals.push_back(std::move(why));
  reading.refused_whole = true;
  return reading;
}

}  // namespace

// Each number in a run gets the next value: program 3 is 0 + 3, so it picks generator 1 + 3 = 4.
// The by-position mark and the 0 of actions without a value are not counted up.
std::vector<MidiBinding> DefaultMidiBindings() {
  std::vector<MidiBinding> bindings;
  for (const DefaultRun& run : kDefaultRuns)
    for (int i = 0; i < run.count; ++i)
      bindings.push_back(
          {run.trigger, kAnyChannel, uint8_t(run.first_number + i), run.action,
           int16_t(run.first_value == kByPosition                   ? kByPosition
                   : NameOf(run.action).value == ActionValue::kNone ? 0
                                                                    : run.first_value + i)});
  return bindings;
}

// A row covers consecutive values, one for each of its keys: in a row starting at 1, value 4 is
// the key at index 3. The first row that covers the value wins; an empty key means that none does.
KeyText ActionKeyFor(ProgramAction action, int16_t value) {
  for (const ActionKey& row : kActionKeys) {
    const int i = value - row.value;
    if (row.action == action && i >= 0 && i < row.keys.size()) return row.keys.at(i);
  }
  return {};
}

MidiMapReading ParseMidiMap(std::string_view text) {
  if (int64_t(text.size()) > kMaxMidiMapBytes)
    return RefusedWhole("it is larger than " + std::to_string(kMaxMidiMapBytes >> 10) +
                        " KiB, more than any MIDI map");
  if (!IsText(text)) return RefusedWhole("it is not text");
  MidiMapReading reading;
  // Grows in step with reading.bindings, so that a clash can name the earlier line by index.
  std::vector<int> line_of;  // of each binding taken
  // Counts on past the limit on messages, for the closing summary.
  size_t refused = 0;
  const auto refuse = [&](int line, const std::string& why) {
    if (++refused <= kMaxMidiMapRefusals)
      reading.refusals.push_back("line " + std::to_string(line) + ": " + why);
  };
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Past the newline, or past the end when there is none, which ends the loop. A final newline
    // adds no extra line to the count.
    at = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Measured before the comment is cut off, so a long comment gets its line refused too.
    if (line.size() > kMaxMidiMapLine) {
      refuse(number, "longer than " + std::to_string(kMaxMidiMapLine) + " characters");
      continue;
    }
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::string why;
    const std::optional<MidiBinding> binding = ParseBinding(line, &why);
    if (!binding) {
      refuse(number, why);
      continue;
    }
    // The earlier line keeps its binding and the later one is refused, so in a parsed map at most
    // one binding fits a message.
    const auto taken = std::find_if(reading.bindings.begin(), reading.bindings.end(),
                                    [&](const MidiBinding& b) { return Overlap(b, *binding); });
    if (taken != reading.bindings.end()) {
      refuse(number, std::string(kTriggerNames[size_t(binding->trigger)]) + " " +
                         std::to_string(binding->number) + " is bound already on line " +
                         std::to_string(line_of[size_t(taken - reading.bindings.begin())]));
      continue;
    }
    reading.bindings.push_back(*binding);
    line_of.push_back(number);
  }
  if (refused > kMaxMidiMapRefusals)
    reading.refusals.push_back("and " + std::to_string(refused - kMaxMidiMapRefusals) +
                               " more lines refused");
  return reading;
}

MidiMapReading LoadMidiMap(const std::string& path) {
  std::string text;
  // An empty reason means that the text was read.
  const std::string why = ReadInputText(path, size_t(kMaxMidiMapBytes), &text);
  return why.empty() ? ParseMidiMap(text) : RefusedWhole(why);
}

// The channel goes back to counting from 1, and a by-position binding is written without a value,
// as ParseBinding reads it.
std::string MidiBindingLine(const MidiBinding& binding) {
  std::string line =
      std::string(kTriggerNames[size_t(binding.trigger)]) + " " +
      (binding.channel == kAnyChannel ? "any" : std::to_string(binding.channel + 1)) + " " +
      std::to_string(binding.number) + " " + std::string(NameOf(binding.action).name);
  if (NameOf(binding.action).value == ActionValue::kNone || binding.value == kByPosition)
    return line;
  // ParseBinding refuses a step without a sign; a negative one already brings its minus.
  const bool signed_step = NameOf(binding.action).value == ActionValue::kStep && binding.value > 0;
  return line + (signed_step ? " +" : " ") + std::to_string(binding.value);
}

MidiMap::MidiMap(std::vector<MidiBinding> bindings) : bindings_(std::move(bindings)) {
  control_state_.fill(kUnknown);
}

// An empty key means that the message calls for none. times may be null; it is 1 except where a
// controller moved several steps at once.
KeyText MidiMap::KeyFor(const MidiMessage& message, int* times) {
  if (times) *times = 1;
  MidiTrigger trigger{};
  switch (message.kind) {
    case MidiKind::kNoteOn:
      trigger = MidiTrigger::kNote;
      break;
    case MidiKind::kControlChange:
      trigger = MidiTrigger::kControl;
      break;
    case MidiKind::kProgramChange:
      trigger = MidiTrigger::kProgram;
      break;
    default:
      return {};
  }
  const auto found = std::find_if(bindings_.begin(), bindings_.end(), [&](const MidiBinding& b) {
    return b.trigger == trigger && b.number == message.data1 &&
           (b.channel == kAnyChannel || b.channel == int8_t(message.channel));
  });
  if (found == bindings_.end()) return {};
  const MidiBinding& binding = *found;
  // Notes and programs keep no state: each message gives its key again.
  if (trigger != MidiTrigger::kControl) return ActionKeyFor(binding.action, binding.value);

  // One state for each controller on each channel, even under an "any" binding, so two channels
  // don't disturb each other. What it holds depends on the kind of binding, as noted in each
  // branch below.
  uint8_t& state = control_state_[size_t(message.channel) * 128 + message.data1];
  const int value = message.data2;
  if (binding.value == kByPosition) {  // state: the choice made
    // With four values, 0 to 31 is the first choice, 32 to 63 the second, 64 to 95 the third and
    // 96 to 127 the last. At 127 the division gives 4, one past the end, hence the cap.
    const std::vector<int16_t> values = ActionValues(binding.action);
    // Equal shares of the travel, the top one ending at 127 whatever the number of choices.
    const auto choice = uint8_t(std::min(int(values.size()) - 1, value * int(values.size()) / 127));
    // A sweep gives a key when it enters another share, not for every message within one.
    if (choice == state) return {};
    state = choice;
    return ActionKeyFor(binding.action, values[choice]);
  }
  if (NameOf(binding.action).value == ActionValue::kStep) {  // state: where the last step was
    // The first message just sets the starting point, since it can't be known how far the control
    // has moved.
    if (state == kUnknown) state = uint8_t(value);
    const int steps = (value - state) / kControlUnitsPerStep;  // towards zero: whole steps only
    if (steps == 0) return {};
    // Moves on by the whole steps alone, so the remainder counts towards the next one. If a step
    // were 4 units, going from 60 to 70 would give 2 steps and leave the state at 68.
    state = uint8_t(state + steps * kControlUnitsPerStep);
    if (times) *times = steps > 0 ? steps : -steps;
    // Turning down asks for the negated value, so the action's table needs a key for that as well.
    return ActionKeyFor(binding.action, int16_t(steps > 0 ? binding.value : -binding.value));
  }
  // A switch; state: its last value.
  const bool was_on = state != kUnknown && state >= 64;
  state = uint8_t(value);
  // Acts on crossing 64 upwards: 0 then 127 gives the key, and another 127 gives nothing.
  if (value >= 64 && !was_on) return ActionKeyFor(binding.action, binding.value);
  // Pause also acts on the way down, with the key of kNothing; other switches ignore the release.
  if (value < 64 && was_on && binding.action == ProgramAction::kPause)
    return ActionKeyFor(ProgramAction::kNothing, 0);
  return {};
}

}  // namespace qel::io
