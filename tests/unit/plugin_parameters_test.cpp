// The plugin's parameters as keys: every value of a choice or a setting gives the key of its
// action, a step parameter as many steps as it moved, a switch one press a turn, mute no key.
#include "backends/plugin/plugin_parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session/midi_map.h"

namespace qel::io {
namespace {

class Recorded final : public ParameterTarget {
 public:
  void Key(KeyText key) override { keys.push_back(key); }
  void Mute(bool on) override { muted = on; }
  std::vector<KeyText> keys;
  std::optional<bool> muted;
};

size_t IndexOf(std::string_view symbol) {
  for (size_t i = 0; i < kPluginParameters.size(); ++i)
    if (kPluginParameters[i].symbol == symbol) return i;
  ADD_FAILURE() << "no parameter " << symbol;
  return 0;
}

TEST(PluginParameters, EveryValueOfAChoiceOrASettingIsAKeyOfItsAction) {
  for (size_t i = 0; i < kPluginParameters.size(); ++i) {
    const PluginParameter& parameter = kPluginParameters[i];
    if (parameter.keys != ParameterKeys::kChoice && parameter.keys != ParameterKeys::kSetting)
      continue;
    std::set<std::string> distinct;
    for (int value = parameter.min; value <= parameter.max; ++value) {
      SCOPED_TRACE(std::string(parameter.symbol) + " " + std::to_string(value));
      PluginParameters parameters;
      Recorded got;
      // From a value beside it, so that the value itself is a change.
      parameters.Set(i, float(value == parameter.max ? value - 1 : value + 1), got);
      got.keys.clear();
      parameters.Set(i, float(value), got);
      ASSERT_EQ(got.keys.size(), 1u);
      const std::optional<KeyAction> action = FindKeyAction(got.keys[0]);
      ASSERT_TRUE(action);
      EXPECT_EQ(action->row->action, parameter.action);
      distinct.insert(std::string(got.keys[0].view()) + "/" + std::to_string(action->value));
    }
    EXPECT_EQ(int(distinct.size()), parameter.max - parameter.min + 1)
        << parameter.symbol << ": two values with one key";
  }
}

TEST(PluginParameters, StepsSwitchesAndMute) {
  struct Case {
    std::string_view symbol;
    float from, to;
    KeyText key;  // each key given
    size_t count;
  };
  const Case cases[] = {
      {"scale", 0, 3, ActionKeyFor(ProgramAction::kScale, +1), 3},
      {"scale", 0, -2, ActionKeyFor(ProgramAction::kScale, -1), 2},
      {"offset", 0, 12.4f, ActionKeyFor(ProgramAction::kPitch, +1), 12},
      {"compression", 0, -100, ActionKeyFor(ProgramAction::kCompression, -1), 100},
      {"music", 0, 1, ActionKeyFor(ProgramAction::kMusic, 0), 1},
      {"rhythm", 0, 1, ActionKeyFor(ProgramAction::kRhythm, 0), 1},
      {"offset", 0, 0.3f, {}, 0},                                     // no change once rounded
      {"scale", 0, 99, ActionKeyFor(ProgramAction::kScale, +1), 20},  // held to its range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " to " + std::to_string(c.to));
    PluginParameters parameters;
    Recorded got;
    const size_t index = IndexOf(c.symbol);
    parameters.Set(index, c.from, got);
    parameters.Set(index, c.to, got);
    ASSERT_EQ(got.keys.size(), c.count);
    for (KeyText key : got.keys) EXPECT_EQ(key, c.key);
    EXPECT_FALSE(got.muted);
  }
  PluginParameters parameters;
  Recorded got;
  parameters.Set(IndexOf("mute"), 1, got);
  EXPECT_TRUE(got.keys.empty());
  EXPECT_EQ(got.muted, true);
  EXPECT_EQ(parameters.Get(IndexOf("mute")), 1.0f);
}

}  // namespace
}  // namespace qel::io
