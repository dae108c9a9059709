// MIDI learn keeps the map where it is told: in the map file natively, through a keeper of the
// page's (the browser's storage) there; and it says where, or that the map was not kept.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/common/live_in.h"
#include "backends/common/midi_input.h"
#include "machine/key_names.h"
#include "session/midi_map.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

// A port whose messages the test sends.
class TestPort final : public LiveIn {
 public:
  bool Open(std::string*) override { return true; }
  void Close() override {}
  bool is_open() const override { return true; }
  std::string port_name() const override { return "test"; }
  std::string TakeLostMessage() override { return {}; }
  void Send(std::initializer_list<uint8_t> bytes) {
    ArrivedMidi message;
    for (const uint8_t b : bytes) message.bytes.at(message.size++) = b;
    arrived_.Push(message);
  }
};

// F3 offered while learning, then controller 20 of channel 1 moved: what is said at the end.
std::vector<std::string> LearnF3OnController20(MidiInput& input, TestPort& port) {
  input.ArmLearning();
  EXPECT_TRUE(input.OfferKey(KeyText::Extended(ScanCode("F3"))));
  port.Send({0xB0, 20, 100});
  input.Poll(0, false, 120);
  EXPECT_FALSE(input.learning());
  std::vector<std::string> said;
  for (const Announcement& one : input.TakeSaid()) said.push_back(one.full);
  return said;
}

TEST(MidiLearn, KeepsTheMapThroughItsKeeperAndSaysWhere) {
  struct Case {
    const char* what;
    std::optional<bool> keeper_keeps;  // nullopt: no keeper and no map file
    std::string said;
  };
  const std::vector<Case> cases = {
      {"kept", true, "MIDI learn: cc 1 20 generator 3, saved in the browser"},
      {"refused by the keeper", false, "MIDI learn: cc 1 20 generator 3, not saved"},
      {"nowhere to keep it", std::nullopt, "MIDI learn: cc 1 20 generator 3, not saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto port = std::make_shared<TestPort>();
    MidiInput input(port, DefaultMidiBindings(), false, nullptr, "");
    std::string kept;
    if (c.keeper_keeps) {
      input.KeepMapWith(
          [&](const std::string& text) {
            kept = text;
            return *c.keeper_keeps;
          },
          Announcement{"saved in the browser", "saved in the browser", ""});
    }
    const std::vector<std::string> said = LearnF3OnController20(input, *port);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), c.said);
    if (!c.keeper_keeps) continue;
    EXPECT_EQ(kept, MidiMapText(input.bindings()));
    EXPECT_NE(kept.find("\ncc 1 20 generator 3\n"), std::string::npos) << kept;
  }
}

TEST(MidiLearn, SavesTheMapFileItWasGiven) {
  const test::TempFolder folder;
  const std::string path = (folder / "qel-midi-map.txt").string();
  auto port = std::make_shared<TestPort>();
  MidiInput input(port, DefaultMidiBindings(), false, nullptr, path);
  const std::vector<std::string> said = LearnF3OnController20(input, *port);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "MIDI learn: cc 1 20 generator 3, saved " + path);
  const MidiMapReading reading = ParseMidiMap(test::ReadFile(path));
  EXPECT_TRUE(reading.refusals.empty());
  EXPECT_EQ(reading.bindings, input.bindings());
}

}  // namespace
}  // namespace qel::io
