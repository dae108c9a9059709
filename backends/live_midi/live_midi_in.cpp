// MIDI in: a virtual input port "The Zelvarine in", or a port of the system whose name has the part
// asked for in it. The ALSA sequencer's through RtMidi, which hands each message over on a thread
// of its own; JACK's through a client of the program's own (jack_midi_in.h). Either only stamps
// what comes and puts it in the ring.
#include <RtMidi.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/common/wall_clock.h"
#include "backends/live_midi/jack_midi_in.h"
#include "backends/live_midi/live_midi.h"
#include "backends/live_midi/midi_systems.h"

namespace qel::io {
namespace {

constexpr char kInName[] = "The Zelvarine in";  // the virtual port's, and our side of a connection

class RtLiveIn final : public LiveIn {
 public:
  explicit RtLiveIn(const Options& options)
      : port_(options.midi_in.value_or("")), api_(options.midi_api) {}
  RtLiveIn(const RtLiveIn&) = delete;
  RtLiveIn& operator=(const RtLiveIn&) = delete;
  ~RtLiveIn() override { Close(); }

  bool Open(std::string* error) override {
    if (is_open()) return true;
    std::string absent, listed, complaint;
    bool reached = false;
    for (const MidiSystem* system : SystemsFor(api_)) {
      if (system->api == MidiApi::kJack) {
        JackMidiIn::Refusal refusal = JackMidiIn::Refusal::kNone;
        std::string why;
        jack_ = JackMidiIn::Open(port_, arrived_, &refusal, &why);
        if (jack_) return true;
        if (refusal == JackMidiIn::Refusal::kNoServer) {
          absent += std::string(absent.empty() ? "" : "; ") + system->absent;
          continue;
        }
        reached = true;
        if (refusal == JackMidiIn::Refusal::kFailed) return Fail(error, why);
        listed += (listed.empty() ? "" : ", ") + why;
        continue;
      }
      std::unique_ptr<RtMidiIn> in = Connect<RtMidiIn>(*system, &complaint, kInName);
      if (!in) {
        absent += std::string(absent.empty() ? "" : "; ") + system->absent;
        continue;
      }
      reached = true;
      // SysEx and active sensing are never wanted; the clock is, for --follow midi.
      in->ignoreTypes(true, false, true);
      if (port_.empty()) {
        in->openVirtualPort(kInName);
        if (!complaint.empty()) return Fail(error, "cannot make the virtual port: " + complaint);
        return Start(std::move(in), kInName);
      }
      const std::vector<std::string> names = PortNames(*in);
      for (size_t i = 0; i < names.size(); ++i) {
        if (!ContainsFolded(names[i], port_)) continue;
        in->openPort(unsigned(i), kInName);
        if (!in->isPortOpen())
          return Fail(error, "cannot open MIDI port " + names[i] + ": " + complaint);
        return Start(std::move(in), names[i]);
      }
      for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name + " (" + system->name + ")";
    }
    if (!reached) return Fail(error, "no MIDI system to listen to: " + absent);
    return Fail(error, "no MIDI input port matches '" + port_ +
                           "'; the ports there are: " + (listed.empty() ? "none" : listed) +
                           (absent.empty() ? "" : " (" + absent + ")"));
  }

  void Close() override {
    jack_.reset();
    if (!in_) return;
    in_->cancelCallback();
    in_->closePort();
    in_.reset();
    name_.clear();
  }
  bool is_open() const override { return in_ != nullptr || jack_ != nullptr; }
  std::string port_name() const override { return jack_ ? jack_->name() : name_; }
  // A port that goes away only stops what comes; nothing of the run is lost with it. A JACK
  // server that stops is said once.
  std::string TakeLostMessage() override {
    if (!jack_ || !jack_->server_gone()) return "";
    std::string message = "MIDI in from " + jack_->name() + " ended: the JACK server stopped";
    jack_.reset();
    return message;
  }

 private:
  static bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
  }
  bool Start(std::unique_ptr<RtMidiIn> in, const std::string& name) {
    in->setErrorCallback(KeepRtMidiError, nullptr);
    in->setCallback(&RtLiveIn::Arrived, this);
    in_ = std::move(in);
    name_ = name;
    return true;
  }
  // On RtMidi's thread: no lock, no allocation. Longer messages (SysEx) are never asked for.
  static void Arrived(double, std::vector<unsigned char>* message, void* self) {
    if (message == nullptr || message->empty() || message->size() > 3) return;
    ArrivedMidi arrived;
    arrived.at_ns = SteadyNowNs();
    arrived.size = uint8_t(message->size());
    for (size_t i = 0; i < message->size(); ++i) arrived.bytes[i] = (*message)[i];
    static_cast<RtLiveIn*>(self)->arrived_.Push(arrived);
  }

  const std::string port_;  // a part of the port's name; empty: the virtual port
  const MidiApi api_;
  std::unique_ptr<RtMidiIn> in_;      // the ALSA sequencer's
  std::unique_ptr<JackMidiIn> jack_;  // JACK's
  std::string name_;
};

}  // namespace

std::unique_ptr<LiveIn> MakeLiveIn(const Options& options) {
  return std::make_unique<RtLiveIn>(options);
}

}  // namespace qel::io
