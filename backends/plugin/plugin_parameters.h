// The parameters a host can automate and learn, each standing for actions of the action table:
// a change from the host becomes the actions' keys, taken by the program's next read and
// journaled like every key. A choice (generator, symmetry) or a setting (tempo) gives its key
// outright; a step parameter (scale, offset, compression) gives as many step keys as it moved; a
// switch (music, rhythm) presses its key each time it is turned. Mute is the plugin's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/key_text.h"
#include "session/program_actions.h"

namespace qel::io {

enum class ParameterKeys : uint8_t { kChoice, kSteps, kSwitch, kSetting, kMute };

struct PluginParameter {
  std::string_view symbol, name;
  ProgramAction action;
  ParameterKeys keys;
  int16_t min, max, start;
};

inline constexpr auto kPluginParameters = std::to_array<PluginParameter>({
    {"generator", "Generator", ProgramAction::kGenerator, ParameterKeys::kChoice, 1, 10, 1},
    {"symmetry", "Symmetry", ProgramAction::kSymmetry, ParameterKeys::kChoice, 0, 18, 0},
    {"scale", "Scale", ProgramAction::kScale, ParameterKeys::kSteps, -20, 20, 0},
    {"offset", "Offset", ProgramAction::kPitch, ParameterKeys::kSteps, -48, 48, 0},
    {"compression", "Compression", ProgramAction::kCompression, ParameterKeys::kSteps, -100, 100,
     0},
    {"tempo", "Tempo", ProgramAction::kSetTempo, ParameterKeys::kSetting, kMinProgramTempo,
     kMaxProgramTempo, 120},
    {"rhythm", "Rhythm", ProgramAction::kRhythm, ParameterKeys::kSwitch, 0, 1, 0},
    {"music", "Music", ProgramAction::kMusic, ParameterKeys::kSwitch, 0, 1, 0},
    {"mute", "Mute", ProgramAction::kNothing, ParameterKeys::kMute, 0, 1, 0},
});

// The symmetry parameter's values, in the action table's order: the keys 1 to 9, 0, ! @ # ...
KeyText SymmetryChoiceKey(int index);

// Where a change goes: keys to the program, mute to the sound (PluginInstance's OfferKey and
// SetMuted).
class ParameterTarget {
 public:
  virtual ~ParameterTarget() = default;
  virtual void Key(KeyText key) = 0;
  virtual void Mute(bool muted) = 0;
};

class PluginParameters {
 public:
  PluginParameters();
  // The host set parameter index to value (rounded, within its range).
  void Set(size_t index, float value, ParameterTarget& target);
  float Get(size_t index) const { return index < values_.size() ? float(values_[index]) : 0.0f; }

 private:
  std::array<int16_t, kPluginParameters.size()> values_;
};

}  // namespace qel::io
