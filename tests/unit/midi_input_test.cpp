// MIDI in as keys: messages through the default map, a flood held to the keys' queue, a followed
// clock's tempo and transport, and MIDI learn (either order, what the learnt binding replaces, the
// map saved and read back, a map that cannot be saved). A port of the test's own feeds the bytes.
#include "backends/common/midi_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/key_names.h"
#include "session/key_script.h"
#include "session/midi_map.h"
#include "session/program_actions.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ReadFile;
using test::TempFolder;

constexpr int64_t kStart_ns = 1'000'000'000;
// How a key that ends a pause and does nothing else is written in the cases.
constexpr char kPauseEnd[] = "(pause end)";

// A port that delivers what the test sends, as a MIDI library's thread would.
class TestPort final : public LiveIn {
 public:
  bool Open(std::string* /*error*/) override {
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  bool is_open() const override { return open_; }
  std::string port_name() const override { return "test port"; }
  std::string TakeLostMessage() override { return std::exchange(lost_, ""); }

  void Send(const Bytes& bytes, int64_t at_ns) {
    ASSERT_LE(bytes.size(), 3u);
    ArrivedMidi arrived;
    arrived.at_ns = at_ns;
    arrived.size = uint8_t(bytes.size());
    std::copy(bytes.begin(), bytes.end(), arrived.bytes.begin());
    ASSERT_TRUE(arrived_.Push(arrived));
  }
  // The port went away, as a library tells it.
  void Lose(std::string message) {
    open_ = false;
    lost_ = std::move(message);
  }

 private:
  bool open_ = true;
  std::string lost_;
};

std::string Name(KeyText key) {
  const std::optional<KeyAction> action = FindKeyAction(key);
  if (action && action->row->action == ProgramAction::kNothing) return kPauseEnd;
  return KeyToken(key);
}

// MIDI in on a test port, the clock it is polled at moving on with what is sent.
struct Input {
  explicit Input(bool follow_clock = false,
                 std::vector<MidiBinding> bindings = DefaultMidiBindings(),
                 const std::string& map_path = "")
      : port(std::make_shared<TestPort>()),
        input(port, std::move(bindings), follow_clock, nullptr, map_path) {}

  void Send(const Bytes& bytes) { port->Send(bytes, now_ns); }
  // Clock pulses at a tempo, from now on.
  void Pulses(int count, double bpm) {
    const double pulse_ns = 60e9 / (Leader::kPulsesABeat * bpm);
    for (int i = 0; i < count; ++i) port->Send({0xF8}, now_ns + std::llround(i * pulse_ns));
    now_ns += std::llround(count * pulse_ns);
  }
  void Poll(bool paused = false, int program_tempo = 120) {
    input.Poll(now_ns, paused, program_tempo);
  }
  std::vector<std::string> TakeKeys() {
    std::vector<std::string> keys;
    for (KeyText key = input.TakeKey(); !key.empty(); key = input.TakeKey())
      keys.push_back(Name(key));
    return keys;
  }
  std::vector<std::string> TakeSaid() {
    std::vector<std::string> said;
    for (const Announcement& a : input.TakeSaid()) said.push_back(a.brief);
    return said;
  }

  std::shared_ptr<TestPort> port;
  MidiInput input;
  int64_t now_ns = kStart_ns;
};

// A moment of a case: messages come (then clock pulses), MIDI in is polled as the program is
// then, and the keys that wait are taken.
struct Step {
  std::vector<Bytes> messages;
  int pulses = 0;
  double bpm = 120;
  bool paused = false;
  int program_tempo = 120;
  bool take = true;  // false: the keys are left waiting, as when no read came yet
  std::vector<std::string> keys = {};
};

struct Case {
  const char* what;
  bool follow_clock;
  std::vector<Step> steps;
};

void RunSteps(const Case& c) {
  SCOPED_TRACE(c.what);
  Input in(c.follow_clock);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& step = c.steps[i];
    for (const Bytes& bytes : step.messages) in.Send(bytes);
    in.Pulses(step.pulses, step.bpm);
    in.Poll(step.paused, step.program_tempo);
    if (step.take) {
      EXPECT_EQ(in.TakeKeys(), step.keys);
    }
  }
}

TEST(MidiInput, MessagesBecomeTheKeysOfTheDefaultMap) {
  const Case cases[] = {
      {"program change 0 and 9",
       false,
       {{.messages = {{0xC0, 0}, {0xC3, 9}}, .keys = {"F1", "F10"}}}},
      {"note 60, and its note off is nothing",
       false,
       {{.messages = {{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 0}}, .keys = {"F1"}}}},
      {"CC 7 steps the tempo as it moves, from where it was first seen, a step each 8",
       false,
       {{.messages = {{0xB0, 7, 64}, {0xB0, 7, 80}, {0xB0, 7, 40}},
         .keys = {"Home", "Home", "End", "End", "End", "End", "End"}},
        {.messages = {{0xB0, 7, 71}, {0xB0, 7, 72}}, .keys = {"Home", "Home", "Home", "Home"}}}},
      {"clock and transport are nothing unless followed",
       false,
       {{.messages = {{0xFA}}, .pulses = 100, .bpm = 150, .keys = {}},
        {.messages = {{0xFC}}, .keys = {}}}},
  };
  for (const Case& c : cases) RunSteps(c);
}

TEST(MidiInput, AFollowedClockGivesItsTempoAndItsTransport) {
  const Case cases[] = {
      {"150 beats a minute: a tempo key once, none while it waits or once taken",
       true,
       {{.messages = {{0xFA}}, .pulses = 24, .bpm = 150, .keys = {}},
        {.pulses = 1, .bpm = 150, .take = false},
        {.pulses = 6, .bpm = 150, .keys = {"tempo:150"}},
        {.pulses = 24, .bpm = 150, .program_tempo = 150, .keys = {}}}},
      {"a tempo stepped away from is set back",
       true,
       {{.messages = {{0xFA}}, .pulses = 25, .bpm = 150, .keys = {"tempo:150"}},
        {.pulses = 6, .bpm = 150, .program_tempo = 160, .keys = {"tempo:150"}}}},
      {"Stop pauses; Start before the pause is taken undoes it",
       true,
       {{.messages = {{0xFA}}, .keys = {}},
        {.messages = {{0xFC}}, .take = false},
        {.messages = {{0xFA}}, .keys = {}}}},
      {"Start while paused ends the pause",
       true,
       {{.messages = {{0xFA}}, .keys = {}},
        {.messages = {{0xFC}}, .keys = {"P"}},
        {.messages = {{0xFA}}, .paused = true, .keys = {kPauseEnd}}}},
      {"Continue too, and a Stop while paused already sends no P",
       true,
       {{.messages = {{0xFA}}, .paused = true, .keys = {}},
        {.messages = {{0xFC}}, .paused = true, .keys = {}},
        {.messages = {{0xFB}}, .paused = true, .keys = {kPauseEnd}}}},
  };
  for (const Case& c : cases) RunSteps(c);
}

TEST(MidiInput, AFloodOfControlsQueuesAtMost64Keys) {
  Input in;
  for (int i = 0; i < 1000; ++i) in.Send({0xB0, 7, uint8_t(i % 2 == 0 ? 0 : 127)});
  in.Poll();
  const std::vector<std::string> keys = in.TakeKeys();
  EXPECT_EQ(keys.size(), 64u);
  EXPECT_EQ(keys.front(), "Home");
  // What was dropped is gone: the next control moved gives its own keys alone, from 127 (where
  // the last step left it at 120) to 0.
  in.Send({0xB0, 7, 0});
  in.Poll();
  EXPECT_EQ(in.TakeKeys(), std::vector<std::string>(15, "End"));
}

// What a learnt binding makes of the control taught, both orders of key and control.
struct LearnCase {
  const char* what;
  bool key_first;
  KeyText key;
  Bytes control;            // the control moved while learning
  std::string line;         // the binding learnt, as the map file has it
  std::vector<Bytes> then;  // moved afterwards
  std::vector<std::string> keys;
};

TEST(MidiLearn, TiesTheKeyPressedAndTheControlMovedInEitherOrder) {
  const LearnCase cases[] = {
      {"a controller stepping the scale, key first",
       true,
       NamedKeyText("Right"),
       {0xB0, 21, 64},
       "cc 1 21 scale +1",
       {{0xB0, 21, 72}, {0xB0, 21, 80}, {0xB0, 21, 60}},
       {"Right", "Right", "Left", "Left"}},
      {"a controller stepping the scale, control first",
       false,
       NamedKeyText("Right"),
       {0xB2, 21, 64},
       "cc 3 21 scale +1",
       {{0xB2, 21, 72}, {0xB0, 21, 80}},
       {"Right"}},
      {"a note choosing a generator",
       true,
       NamedKeyText("F3"),
       {0x95, 36, 100},
       "note 6 36 generator 3",
       {{0x85, 36, 0}, {0x95, 36, 1}, {0x94, 36, 90}},
       {"F3"}},
      {"a small letter as its capital, control first",
       false,
       KeyText::Char('m'),
       {0x90, 40, 100},
       "note 1 40 music",
       {{0x90, 40, 100}},
       {"M"}},
      {"a program change",
       true,
       KeyText::Char(' '),
       {0xC0, 20},
       "program 1 20 next-drawing",
       {{0xC0, 20}},
       {"Space"}},
  };
  for (const LearnCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::string map = (folder / "map.txt").string();
    Input in(false, DefaultMidiBindings(), map);
    in.input.ArmLearning();
    EXPECT_TRUE(in.input.learning());
    std::vector<std::string> said = in.TakeSaid();
    if (c.key_first) {
      EXPECT_TRUE(in.input.OfferKey(c.key));
      EXPECT_TRUE(in.input.OfferKey(c.key)) << "held down";
      in.Send(c.control);
      in.Poll();
    } else {
      in.Send(c.control);
      in.Poll();
      EXPECT_TRUE(in.input.learning());
      said.push_back(in.TakeSaid().at(0));
      EXPECT_TRUE(in.input.OfferKey(c.key));
    }
    EXPECT_FALSE(in.input.learning());
    EXPECT_EQ(in.TakeKeys(), std::vector<std::string>{})
        << "the control moved to learn does nothing";
    for (const std::string& s : in.TakeSaid()) said.push_back(s);
    const std::vector<std::string> want = {
        "MIDI learn: press a key and move a control",
        c.key_first ? "MIDI learn: now move a control" : "MIDI learn: now press a key",
        "MIDI learn: " + c.line + ", saved map.txt"};
    EXPECT_EQ(said, want);
    for (const Bytes& bytes : c.then) in.Send(bytes);
    in.Poll();
    EXPECT_EQ(in.TakeKeys(), c.keys);
    // No longer learning, keys are the program's.
    EXPECT_FALSE(in.input.OfferKey(c.key));
  }
}

TEST(MidiLearn, ReplacesTheControlsBindingsOnItsChannelAndOnAny) {
  using T = MidiTrigger;
  using A = ProgramAction;
  const std::vector<MidiBinding> before = {
      {T::kControl, kAnyChannel, 1, A::kScale, 1},  // the modulation wheel on any channel
      {T::kControl, 0, 1, A::kTempo, 10},           // and on channel 1
      {T::kControl, 1, 1, A::kPitch, 1},            // channel 2's stays
      {T::kNote, 0, 1, A::kMusic, 0},               // a note of the same number stays
      {T::kControl, 0, 7, A::kTempo, 10},
  };
  const TempFolder folder;
  const std::string map = (folder / "qel-midi-map.txt").string();
  Input in(false, before, map);
  in.input.ArmLearning();
  in.Send({0xB0, 1, 0});
  in.Poll();
  EXPECT_TRUE(in.input.OfferKey(NamedKeyText("End")));  // tempo -10
  const std::vector<MidiBinding> after = {
      before[2], before[3], before[4], {T::kControl, 0, 1, A::kTempo, -10}};
  EXPECT_EQ(in.input.bindings(), after);

  // The map file has the same bindings: the next start goes by them.
  const MidiMapReading reading = LoadMidiMap(map);
  EXPECT_EQ(reading.refusals, std::vector<std::string>{});
  EXPECT_EQ(reading.bindings, after);
  EXPECT_EQ(ReadFile(map), MidiMapText(after));

  // Said briefly by the file's name with its folder, in full by its whole path.
  const std::vector<Announcement> said = in.input.TakeSaid();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().brief, "MIDI learn: cc 1 1 tempo -10, saved qel-midi-map.txt");
  EXPECT_EQ(said.back().full, "MIDI learn: cc 1 1 tempo -10, saved " + map);
  EXPECT_EQ(said.back().folder, folder.path().string());

  in.Send({0xB0, 1, 30});
  in.Send({0xB1, 1, 0});
  in.Send({0xB1, 1, 30});
  in.Send({0xB2, 1, 0});
  in.Send({0xB2, 1, 30});
  in.Poll();
  EXPECT_EQ(in.TakeKeys(), (std::vector<std::string>{"End", "End", "End", "Up", "Up", "Up"}))
      << "channel 1 steps the tempo down, channel 2 the pitch, channel 3 nothing";
}

TEST(MidiLearn, AMapThatCannotBeSavedSaysSoAndTheBindingHolds) {
  const TempFolder folder;
  Input in(false, DefaultMidiBindings(), (folder / "no-such-folder" / "map.txt").string());
  in.input.ArmLearning();
  EXPECT_TRUE(in.input.OfferKey(KeyText::Char('P')));
  in.Send({0x90, 50, 100});
  in.Poll();
  EXPECT_EQ(in.TakeSaid().back(), "MIDI learn: note 1 50 pause, not saved");
  in.Send({0x90, 50, 100});
  in.Poll();
  EXPECT_EQ(in.TakeKeys(), std::vector<std::string>{"P"});
}

TEST(MidiLearn, KeysWithoutAnActionAndOtherMessagesAreNotTaken) {
  Input in;
  EXPECT_FALSE(in.input.OfferKey(KeyText::Char('P'))) << "not learning";
  in.input.ArmLearning();
  EXPECT_FALSE(in.input.OfferKey(KeyText::Char('Z'))) << "no action";
  EXPECT_FALSE(in.input.OfferKey(NamedKeyText("Ctrl+Left"))) << "Ctrl+Left does nothing";
  // Neither a note off, pitch bend nor the clock is a control to learn, and none acts meanwhile.
  in.Send({0x80, 60, 0});
  in.Send({0xE0, 0, 64});
  in.Send({0xF8});
  in.Send({0x90, 60, 0});
  in.Poll();
  EXPECT_EQ(in.TakeKeys(), std::vector<std::string>{});
  EXPECT_TRUE(in.input.OfferKey(KeyText::Char('P')));
  EXPECT_TRUE(in.input.learning()) << "a control is still to come";
  EXPECT_EQ(in.TakeSaid().back(), "MIDI learn: now move a control");
  in.input.CancelLearning();
  EXPECT_FALSE(in.input.learning());
  EXPECT_EQ(in.TakeSaid().back(), "MIDI learn off");
  in.Send({0x90, 60, 100});
  in.Poll();
  EXPECT_EQ(in.TakeKeys(), std::vector<std::string>{"F1"}) << "the defaults still hold";
}

// A port that goes away ends learning, and is said once, briefly and with what became of MIDI in.
TEST(MidiInput, APortGoneIsSaidOnceAndEndsLearning) {
  Input in;
  in.input.ArmLearning();
  in.TakeSaid();
  in.port->Lose("MIDI in from test port ended: the port went away");
  in.Poll();
  EXPECT_FALSE(in.input.learning());
  const std::vector<Announcement> said = in.input.TakeSaid();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].brief, "MIDI in from test port ended: the port went away");
  EXPECT_EQ(said[0].full, "MIDI in from test port ended: the port went away; MIDI in is off");
  in.Poll();
  EXPECT_TRUE(in.input.TakeSaid().empty());
}

}  // namespace
}  // namespace qel::io
