/*
 * Turns a host's parameter changes into key presses or a mute call on the target. The last rounded
 * value of each parameter is kept, and Set compares the new one with it to decide whether keys go
 * out and how many. Only Set changes these values after construction.
 */
#include "backends/plugin/plugin_parameters.h"

#include <algorithm>
#include <cmath>

#include "session/midi_map.h"

namespace qel::io {

KeyText SymmetryChoiceKey(int index) {
  for (const ActionKey& row : kActionKeys) {
    if (row.action != ProgramAction::kSymmetry) continue;
    if (index < row.keys.size()) return row.keys.at(index);
    // The rest of index counts from the next symmetry row's first key; past the last row the key
    // is empty.
    index -= row.keys.size();
  }
  return {};
}

PluginParameters::PluginParameters() {
  for (size_t i = 0; i < kPluginParameters.size(); ++i) values_[i] = kPluginParameters[i].start;
}

void PluginParameters::Set(size_t index, float value, ParameterTarget& target) {
  if (index >= kPluginParameters.size()) return;
  const PluginParameter& parameter = kPluginParameters[index];
  const int16_t now = int16_t(std::clamp<long>(std::lround(value), parameter.min, parameter.max));
  const int16_t before = values_[index];
  // A repeated value must send nothing: a switch would get its key again.
  if (now == before) return;
  values_[index] = now;
  switch (parameter.keys) {
    case ParameterKeys::kChoice:
      target.Key(parameter.action == ProgramAction::kSymmetry
                     ? SymmetryChoiceKey(now)
                     : ActionKeyFor(parameter.action, now));
      break;
    case ParameterKeys::kSteps: {
      const KeyText step = ActionKeyFor(parameter.action, now > before ? +1 : -1);
      // From -3 to 2 is five up keys.
      for (int i = std::abs(now - before); i > 0; --i) target.Key(step);
      break;
    }
    case ParameterKeys::kSwitch:
      target.Key(ActionKeyFor(parameter.action, 0));
      break;
    case ParameterKeys::kSetting:
      target.Key(ActionKeyFor(parameter.action, now));
      break;
    case ParameterKeys::kMute:
      target.Mute(now != 0);
      break;
  }
}

}  // namespace qel::io
