// The plugin framework's class: only what the framework asks, each call passed to PluginInstance.
#include <DistrhoPlugin.hpp>

#include "backends/plugin/plugin_instance.h"
#include "backends/plugin/plugin_options.h"

START_NAMESPACE_DISTRHO

namespace {

enum ParameterIndex : uint32_t { kMute, kParameterCount };

// Hands each event to the framework's MIDI out.
class FrameworkMidiOut final : public qel::io::MidiSink {
 public:
  explicit FrameworkMidiOut(Plugin& plugin) : plugin_(plugin) {}
  void Write(uint32_t frame, const qel::io::TimedMidi& event) override {
    MidiEvent out{};
    out.frame = frame;
    out.size = event.size;
    for (int i = 0; i < event.size; ++i) out.data[i] = event.bytes[i];
    plugin_.writeMidiEvent(out);
  }

 private:
  Plugin& plugin_;
};

class Qel30g8Plugin final : public Plugin {
 public:
  Qel30g8Plugin()
      : Plugin(kParameterCount, 0, 0),
        instance_(qel::io::PluginOptionsFromEnvironment()),
        midi_out_(*this) {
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

  void initParameter(uint32_t index, Parameter& parameter) override {
    if (index != kMute) return;
    parameter.hints = kParameterIsAutomatable | kParameterIsBoolean | kParameterIsInteger;
    parameter.name = "Mute";
    parameter.symbol = "mute";
    parameter.ranges.def = 0.0f;
    parameter.ranges.min = 0.0f;
    parameter.ranges.max = 1.0f;
  }
  float getParameterValue(uint32_t index) const override {
    return index == kMute && muted_ ? 1.0f : 0.0f;
  }
  void setParameterValue(uint32_t index, float value) override {
    if (index != kMute) return;
    muted_ = value > 0.5f;
    instance_.SetMuted(muted_);
  }
  void sampleRateChanged(double rate_hz) override { instance_.SetRate(uint32_t(rate_hz)); }

  void run(const float**, float** outputs, uint32_t frames, const MidiEvent*, uint32_t) override {
    const TimePosition& time = getTimePosition();
    instance_.SetHostTime(time.bbt.valid ? time.bbt.beatsPerMinute : 0.0, time.playing);
    instance_.Process(outputs[0], frames, midi_out_);
    std::copy(outputs[0], outputs[0] + frames, outputs[1]);
  }

 private:
  qel::io::PluginInstance instance_;
  FrameworkMidiOut midi_out_;
  bool muted_ = false;

  DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Qel30g8Plugin)
};

}  // namespace

Plugin* createPlugin() { return new Qel30g8Plugin(); }

END_NAMESPACE_DISTRHO
