/*
 * Turns an OSC address and its arguments into one key, or a refusal. The key address sends its
 * text through the key script's parser; other names are looked up in kActionNames, and
 * ActionKeyFor finds the key for the rounded number. No state is kept between messages.
 */
#include "session/osc_addresses.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "session/key_script.h"
#include "session/midi_map.h"
#include "session/program_actions.h"

namespace qel::io {
namespace {

// Longer than any key's name ("Shift+F10", "tempo:250"): refused before it is read.
constexpr size_t kMaxKeyName = 32;

OscReading Refused(OscRefusal why) { return {{}, why}; }

// Rounds to the nearest whole number, so 2.6 gives 3. The range is checked before the cast, which
// could not hold more; -32768 is refused too, so kByPosition cannot come in as a value.
std::optional<int16_t> WholeValue(const OscArgument& argument) {
  if (argument.kind != OscArgument::Kind::kNumber || !std::isfinite(argument.number) ||
      std::fabs(argument.number) > INT16_MAX)
    return std::nullopt;
  return int16_t(std::lround(argument.number));
}

OscReading KeyNamedIn(std::span<const OscArgument> arguments) {
  if (arguments.size() != 1 || arguments[0].kind != OscArgument::Kind::kText ||
      arguments[0].text.size() > kMaxKeyName)
    return Refused(OscRefusal::kBadArguments);
  std::string error;
  const auto items = ParseKeyScript(arguments[0].text, &error);
  if (!items || items->size() != 1 || (*items)[0].kind != ScriptItem::Kind::Key)
    return Refused(OscRefusal::kBadArguments);
  return {(*items)[0].key};
}

}  // namespace

OscReading ReadOscMessage(std::string_view path, std::span<const OscArgument> arguments) {
  if (!path.starts_with(kOscPrefix)) return Refused(OscRefusal::kUnknownAddress);
  const std::string_view name = path.substr(kOscPrefix.size());
  if (name == "key") return KeyNamedIn(arguments);
  for (const ActionName& action : kActionNames) {
    if (action.name != name) continue;
    if (arguments.size() > 1) return Refused(OscRefusal::kBadArguments);
    std::optional<int16_t> value;
    if (!arguments.empty()) {
      value = WholeValue(arguments[0]);
      if (!value) return Refused(OscRefusal::kBadArguments);
    }
    if (action.value == ActionValue::kNone) {
      // A control surface's button sends 1 when pressed and 0 when let go.
      if (value == 0) return {};
      // A bare address leaves value empty, which is not 0, so it acts as a press does.
      return {ActionKeyFor(action.action, 0)};
    }
    // An action that takes a value is refused without one. /qel/pitch 12 gives PgUp, but 5 is in
    // no row.
    const KeyText key = value ? ActionKeyFor(action.action, *value) : KeyText{};
    if (key.empty()) return Refused(OscRefusal::kBadArguments);
    return {key};
  }
  return Refused(OscRefusal::kUnknownAddress);
}

}  // namespace qel::io
