#include "backends/live_midi/live_midi.h"

#include <RtMidi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>
#include <vector>

#include "backends/common/wall_clock.h"
#include "backends/live_midi/jack_cycles.h"
#include "backends/live_midi/midi_systems.h"
#include "backends/live_midi/timed_sender.h"

namespace qel::io {
namespace {

// JACK passes messages on once a cycle, and a connection made or a port closed takes effect at a
// cycle's edge: what is sent just after opening, or just before closing, is lost unless a few
// cycles pass. They are counted as they come (JackCycles), however late a busy machine makes them;
// a server that stalls is waited for this long at most, and one that has gone not at all.
constexpr int kOpeningCycles = 3;
// At the end, enough cycles for a listener's missed one to be reported (an xrun) before the port
// closes.
constexpr int kClosingCycles = 8;
constexpr int64_t kOpeningServer_ns = 1'000'000'000;  // the program waits for this one
constexpr int64_t kStalledServer_ns = 5'000'000'000;  // in the background, as live out closes
constexpr char kCyclesClientName[] = "The Zelvarine cycles";

class RtPort final : public MidiPort {
 public:
  // name: the port's name as listed; empty for the virtual port, which stays while we do.
  // Made as the port opens, on the program's thread: a JACK port's connection settles first
  // (at the start of a run, before anything plays; Ctrl+F10 in the window waits as long).
  RtPort(std::unique_ptr<RtMidiOut> out, std::string name)
      : out_(std::move(out)),
        name_(std::move(name)),
        cycles_(out_->getCurrentApi() == RtMidi::UNIX_JACK ? JackCycles::Join(kCyclesClientName)
                                                           : nullptr) {
    out_->setErrorCallback(KeepRtMidiError, nullptr);  // a lost port is found by StillThere
    if (cycles_) cycles_->Wait(kOpeningCycles, kOpeningServer_ns);
  }
  // Ends with the sender, in the background: the program does not wait for JACK's last cycles.
  RtPort(const RtPort&) = delete;
  RtPort& operator=(const RtPort&) = delete;
  // The last messages (note offs, all notes off) leave in the next cycle and reach the listeners
  // in it; a listener that missed a cycle meanwhile may never have had them, so they go again.
  // RtMidi's JACK output then frees what its process callback reads before it leaves the server:
  // the port is closed first, and a cycle in flight ends, before it goes.
  ~RtPort() override {
    if (!cycles_) return;
    const int64_t deadline_ns = SteadyNowNs() + kStalledServer_ns;
    for (;;) {
      const uint64_t xruns = cycles_->xruns();
      if (!cycles_->Wait(kClosingCycles, deadline_ns - SteadyNowNs())) break;
      if (cycles_->xruns() == xruns) break;
      for (const Message& message : ending_) out_->sendMessage(message.bytes.data(), message.size);
      out_->sendMessage(kAllNotesOffMessage, sizeof kAllNotesOffMessage);
    }
    out_->closePort();
    if (!cycles_->server_gone()) cycles_->Wait(kOpeningCycles, kStalledServer_ns);
  }
  void Send(std::span<const uint8_t> message) override {
    out_->sendMessage(message.data(), message.size());
    if (!cycles_) return;
    // What ends notes after the last one began, and the clock's Stop, to be said again as the
    // port closes; the clock's pulses and its Start are not.
    const bool note_on = message.size() == 3 && (message[0] & 0xF0) == 0x90 && message[2] > 0;
    const bool ending = message.size() == 3 || (message.size() == 1 && message[0] == kClockStop);
    if (note_on) ending_.clear();
    if (!note_on && ending && ending_.size() < kEndingKept) {
      Message kept{{}, uint8_t(message.size())};
      std::copy(message.begin(), message.end(), kept.bytes.begin());
      ending_.push_back(kept);
    }
  }
  bool StillThere() override {
    // JACK's virtual port goes with its server; a gone server takes no more questions either.
    if (cycles_ && cycles_->server_gone()) return false;
    if (name_.empty()) return true;
    const std::vector<std::string> names = PortNames(*out_);
    return std::find(names.begin(), names.end(), name_) != names.end();
  }

 private:
  std::unique_ptr<RtMidiOut> out_;
  std::string name_;
  struct Message {
    std::array<uint8_t, 3> bytes;
    uint8_t size;
  };
  static constexpr size_t kEndingKept = 256;  // more than the 128 note offs a silence can take
  std::unique_ptr<JackCycles> cycles_;        // JACK's only
  std::vector<Message> ending_;  // the note offs, controllers and Stop since the last note on
};

class RtLiveOut final : public LiveOut {
 public:
  explicit RtLiveOut(const Options& options)
      : port_(options.midi_out.value_or("")),
        api_(options.midi_api),
        program_(uint8_t(options.midi_program - 1)),
        clock_(options.midi_clock),
        channel_(uint8_t(options.midi_channel - 1)),
        split_(options.midi_voices_split),
        velocity_(uint8_t(options.midi_velocity)),
        accent_(options.midi_accent) {}
  RtLiveOut(const RtLiveOut&) = delete;
  RtLiveOut& operator=(const RtLiveOut&) = delete;
  ~RtLiveOut() override {
    Close();
    if (closing_.joinable()) closing_.join();
  }

  bool Open(std::string* error) override {
    if (sender_) return true;
    if (closing_.joinable()) closing_.join();  // the port before lets go first
    std::string absent, listed, complaint;
    bool reached = false;
    for (const MidiSystem* system : SystemsFor(api_)) {
      std::unique_ptr<RtMidiOut> out = Connect<RtMidiOut>(*system, &complaint);
      if (!out) {
        absent += std::string(absent.empty() ? "" : "; ") + system->absent;
        continue;
      }
      reached = true;
      if (port_.empty()) {
        out->openVirtualPort(kClientName);
        if (!complaint.empty()) return Fail(error, "cannot make the virtual port: " + complaint);
        return Start(std::move(out), kClientName, "");
      }
      const std::vector<std::string> names = PortNames(*out);
      for (size_t i = 0; i < names.size(); ++i) {
        if (!ContainsFolded(names[i], port_)) continue;
        out->openPort(unsigned(i), kClientName);
        if (!out->isPortOpen())
          return Fail(error, "cannot open MIDI port " + names[i] + ": " + complaint);
        return Start(std::move(out), names[i], names[i]);
      }
      for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name + " (" + system->name + ")";
    }
    if (!reached) return Fail(error, "no MIDI system to send to: " + absent);
    return Fail(error, "no MIDI port matches '" + port_ +
                           "'; the ports there are: " + (listed.empty() ? "none" : listed) +
                           (absent.empty() ? "" : " (" + absent + ")"));
  }

  // The sender ends in the background: what is still due, its last note offs and JACK's last
  // cycles take a moment the program does not wait for.
  void Close() override {
    if (!sender_) return;
    if (closing_.joinable()) closing_.join();
    closing_ = std::thread([sender = std::move(sender_)]() mutable { sender.reset(); });
    name_.clear();
  }
  bool is_open() const override { return sender_ && !sender_->lost(); }
  std::string port_name() const override { return name_; }

  void Note(const LiveNote& note) override {
    if (!sender_) return;
    const NoteStyle style{
        .channel = uint8_t(channel_ + (split_ ? note.part.voice : 0)),
        .velocity =
            accent_ ? (note.part.downbeat ? kDownbeatVelocity : kOffbeatVelocity) : velocity_,
        .from_start = note.from_start};
    sender_->Note(note.on_ns, note.off_ns, note.end_ns, uint8_t(note.key), note.quarters_per_minute,
                  style);
  }
  void SilenceAt(int64_t at_ns) override {
    if (sender_) sender_->SilenceAt(at_ns);
  }
  void SilenceNow() override {
    if (sender_) sender_->SilenceNow();
  }
  std::string TakeLostMessage() override {
    if (!sender_ || !sender_->lost()) return "";
    std::string message = LostMessage(name_);
    Close();
    return message;
  }

 private:
  static bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
  }
  static std::string LostMessage(const std::string& name) {
    return "MIDI out to " + name + " ended: the port went away";
  }

  bool Start(std::unique_ptr<RtMidiOut> out, const std::string& shown, const std::string& listed) {
    name_ = shown;
    sender_ = std::make_unique<TimedSender>(
        std::make_unique<RtPort>(std::move(out), listed), program_,
        [shown] {
          std::fprintf(stderr, "qel30g8: %s; live out is off\n", LostMessage(shown).c_str());
        },
        clock_);
    return true;
  }

  const std::string port_;  // a part of the port's name; empty: the virtual port
  const MidiApi api_;
  const uint8_t program_;  // as sent, counted from 0
  const bool clock_;       // MIDI clock too
  const uint8_t channel_;  // counted from 0
  const bool split_;       // the y voice on the channel after
  const uint8_t velocity_;
  const bool accent_;  // the metre's downbeats stronger than the other notes
  static constexpr uint8_t kDownbeatVelocity = 112, kOffbeatVelocity = 80;
  std::unique_ptr<TimedSender> sender_;
  std::thread closing_;  // the sender closed last, while it ends
  std::string name_;
};

}  // namespace

std::unique_ptr<LiveOut> MakeLiveOut(const Options& options) {
  return std::make_unique<RtLiveOut>(options);
}

bool ListMidiPorts(const Options& options) {
  bool any = false;
  for (const MidiSystem* system : SystemsFor(options.midi_api)) {
    std::unique_ptr<RtMidiOut> out = Connect<RtMidiOut>(*system, nullptr);
    if (!out) {
      std::fprintf(stderr, "qel30g8: %s: %s\n", system->name, system->absent);
      continue;
    }
    any = true;
    const std::vector<std::string> outputs = PortNames(*out);
    std::printf("%s output ports:%s\n", system->name, outputs.empty() ? " none" : "");
    for (const std::string& name : outputs) std::printf("  %s\n", name.c_str());
    if (std::unique_ptr<RtMidiIn> in = Connect<RtMidiIn>(*system, nullptr)) {
      const std::vector<std::string> inputs = PortNames(*in);
      std::printf("%s input ports:%s\n", system->name, inputs.empty() ? " none" : "");
      for (const std::string& name : inputs) std::printf("  %s\n", name.c_str());
    }
  }
  return any;
}

}  // namespace qel::io
