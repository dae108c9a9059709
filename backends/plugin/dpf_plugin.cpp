// The plugin framework's class: only what the framework asks, each call passed to PluginInstance.
#include <DistrhoPlugin.hpp>
#include <cstdio>
#include <optional>
#include <string>

#include "backends/plugin/plugin_access.h"
#include "backends/plugin/plugin_instance.h"
#include "backends/plugin/plugin_options.h"
#include "backends/plugin/plugin_parameters.h"

// Adapts the framework's callbacks to one PluginInstance, which runs the program on a thread of
// its own from construction on. Sound and notes leave through run, which hands over the host's
// transport, has the instance render one mono block and doubles it for stereo. Parameter changes
// go the other way: the parameter table turns each into keys or a mute, and InstanceTarget passes
// these to the instance. State calls exchange the session's journal as text. The two adapters keep
// references to the plugin and its instance, so they must not outlive them.
START_NAMESPACE_DISTRHO

namespace {

// After the table's parameters, one the plugin shows: the blocks the program was behind for.
constexpr size_t kUnderrunsIndex = qel::io::kPluginParameters.size();

// Hands each event to the framework's MIDI out.
class FrameworkMidiOut final : public qel::io::MidiSink {
 public:
  explicit FrameworkMidiOut(Plugin& plugin) : plugin_(plugin) {}
  void Write(uint32_t frame, const qel::io::TimedMidi& event) override {
    MidiEvent out{};
    out.frame = frame;
    out.size = event.size;
    // The framework's event holds four bytes inline, so a message of at most three fits without
    // its external data pointer, which stays null.
    for (int i = 0; i < event.size; ++i) out.data[i] = event.bytes[i];
    plugin_.writeMidiEvent(out);
  }

 private:
  Plugin& plugin_;
};

// A parameter's keys to the program, its mute to the sound.
class InstanceTarget final : public qel::io::ParameterTarget {
 public:
  explicit InstanceTarget(qel::io::PluginInstance& instance) : instance_(instance) {}
  void Key(qel::io::KeyText key) override { instance_.OfferKey(key); }
  void Mute(bool muted) override { instance_.SetMuted(muted); }

 private:
  qel::io::PluginInstance& instance_;
};

class Qel30g8Plugin final : public Plugin {
 public:
  Qel30g8Plugin()
      : Plugin(uint32_t(kUnderrunsIndex + 1), 0, 1),
        instance_(qel::io::PluginOptionsFromEnvironment()),
        midi_out_(*this),
        target_(instance_) {
    // The instance begins at 44100 Hz, so the host's actual rate has to be set before the first
    // block.
    instance_.SetRate(uint32_t(getSampleRate()));
  }

 protected:
  const char* getLabel() const override { return "qel30g8"; }
  const char* getDescription() const override {
    return "Chaotic maps drawn and played: the program's notes as MIDI and its square-wave voice";
  }
  const char* getMaker() const override { return "QEL30G8"; }
  const char* getLicense() const override { return "ISC"; }
  uint32_t getVersion() const override { return d_version(1, 0, 0); }
  int64_t getUniqueId() const override { return d_cconst('Q', 'e', 'l', '3'); }

 public:
  qel::io::PluginInstance& instance() { return instance_; }

 protected:
  void initParameter(uint32_t index, Parameter& parameter) override {
    using qel::io::ParameterKeys;
    // The index one past the table is the underrun count, an output the host can only read; it
    // must be handled before the range check below, which would reject it.
    if (index == kUnderrunsIndex) {
      parameter.hints = kParameterIsOutput | kParameterIsInteger;
      parameter.name = "Underruns";
      parameter.symbol = "underruns";
      parameter.ranges.def = parameter.ranges.min = 0.0f;
      parameter.ranges.max = 1e9f;
      return;
    }
    if (index >= qel::io::kPluginParameters.size()) return;
    const qel::io::PluginParameter& table = qel::io::kPluginParameters[index];
    // Switch and mute parameters are both two-valued, so the host can show them as toggles; the
    // others keep their integer range.
    const bool on_off = table.keys == ParameterKeys::kSwitch || table.keys == ParameterKeys::kMute;
    parameter.hints = kParameterIsAutomatable | kParameterIsInteger;
    if (on_off) parameter.hints |= kParameterIsBoolean;
    // String reads up to a terminating zero, so the table's names and symbols must be
    // zero-terminated literals, not slices of longer text.
    parameter.name = String(table.name.data());
    parameter.symbol = String(table.symbol.data());
    parameter.ranges.def = table.start;
    parameter.ranges.min = table.min;
    parameter.ranges.max = table.max;
  }
  float getParameterValue(uint32_t index) const override {
    // The count belongs to the current session, so it starts again at 0 once a restored state
    // takes over.
    return index == kUnderrunsIndex ? float(instance_.underruns()) : parameters_.Get(index);
  }
  void setParameterValue(uint32_t index, float value) override {
    parameters_.Set(index, value, target_);
  }
  void sampleRateChanged(double rate_hz) override { instance_.SetRate(uint32_t(rate_hz)); }
  void activate() override { instance_.SetActive(true); }
  void deactivate() override { instance_.SetActive(false); }

  // The one state: the session's journal, which reopens the drawing and its notes.
  void initState(uint32_t, State& state) override {
    state.hints = kStateIsOnlyForDSP;
    state.key = "journal";
    state.defaultValue = "";
    state.label = "Session journal";
  }
  // May hold the host's main thread for up to two seconds while the program writes its journal.
  String getState(const char*) const override {
    const std::optional<std::string> journal = instance_.State();
    return String(journal ? journal->c_str() : "");
  }
  void setState(const char*, const char* value) override {
    std::string error;
    // A new session begins whether the state is taken or refused; the result only decides if the
    // reason is printed. The call also waits for the running program to end.
    if (!instance_.Restore(value, &error))
      std::fprintf(stderr, "qel30g8 plugin: state refused (%s): starting afresh\n", error.c_str());
  }

  void run(const float**, float** outputs, uint32_t frames, const MidiEvent*, uint32_t) override {
    const TimePosition& time = getTimePosition();
    // Without a valid beat position the tempo goes over as 0, which HostTransport reads as no
    // tempo, while rolling or stopped is still reported.
    instance_.SetHostTime(time.bbt.valid ? time.bbt.beatsPerMinute : 0.0, time.playing);
    instance_.Process(outputs[0], frames, midi_out_);
    // The program's sound is mono, so the second channel is a copy of the first, silence included.
    std::copy(outputs[0], outputs[0] + frames, outputs[1]);
  }

 private:
  mutable qel::io::PluginInstance instance_;  // asked for its state by a const call
  FrameworkMidiOut midi_out_;
  InstanceTarget target_;
  qel::io::PluginParameters parameters_;
};

}  // namespace

Plugin* createPlugin() { return new Qel30g8Plugin(); }

END_NAMESPACE_DISTRHO

qel::io::PluginInstance& qel::io::PluginInstanceOf(void* plugin) {
  // The cast is unchecked: the pointer must be to the object createPlugin made.
  return static_cast<DISTRHO::Qel30g8Plugin*>(plugin)->instance();
}
