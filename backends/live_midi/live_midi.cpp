/*
 * Plays notes live to a MIDI port found among the systems the options allow, and prints the ports
 * there are. Open goes through those systems in turn and gives the first port that fits to Start,
 * which hands it to a TimedSender; from then on notes and silences pass straight to that sender.
 * sender_ is empty while closed, and calls made then do nothing. Close moves the sender to a
 * thread that destroys it, and Open and the destructor join that thread, so an old sender has let
 * go of its port before a new one is made.
 */
#include "backends/live_midi/live_midi.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "backends/live_midi/jack_midi_out.h"
#include "backends/live_midi/midi_systems.h"
#include "backends/live_midi/timed_sender.h"

namespace qel::io {
namespace {

// The ALSA sequencer's port, through RtMidi: each message goes as it is handed over.
class RtPort final : public MidiPort {
 public:
  // name: the port's name as listed; empty for the virtual port, which stays while we do.
  RtPort(std::unique_ptr<RtMidiOut> out, std::string name)
      : out_(std::move(out)), name_(std::move(name)) {
    // Takes the place of a callback set earlier: given nullptr, KeepRtMidiError drops the text, so
    // no later error is written to a string local to Open.
    out_->setErrorCallback(KeepRtMidiError, nullptr);  // a lost port is found by StillThere
  }
  RtPort(const RtPort&) = delete;
  RtPort& operator=(const RtPort&) = delete;
  ~RtPort() override = default;
  void Send(std::span<const uint8_t> message, int64_t) override {
    out_->sendMessage(message.data(), message.size());
  }
  bool StillThere() override {
    if (name_.empty()) return true;
    // The list is read afresh and whole names are compared, so a port that was renamed counts as
    // gone.
    const std::vector<std::string> names = PortNames(*out_);
    return std::find(names.begin(), names.end(), name_) != names.end();
  }

 private:
  std::unique_ptr<RtMidiOut> out_;
  std::string name_;
};

class RtLiveOut final : public LiveOut {
 public:
  // The options count programs and channels from 1, MIDI messages from 0: channel 10 is kept as 9.
  explicit RtLiveOut(const Options& options)
      : port_(options.midi_out.value_or("")),
        api_(options.midi_api),
        program_(uint8_t(options.midi_program - 1)),
        clock_(options.midi_clock),
        channel_(uint8_t(options.midi_channel - 1)),
        split_(options.midi_voices_split),
        velocity_(uint8_t(options.midi_velocity)),
        accent_(options.midi_accent),
        tuning_midi_(options.tuning_midi),
        bend_channels_(channel_) {}
  RtLiveOut(const RtLiveOut&) = delete;
  RtLiveOut& operator=(const RtLiveOut&) = delete;
  ~RtLiveOut() override {
    Close();
    // Destroying a std::thread that is still joinable would terminate the program, so here the
    // last notes are waited for.
    if (closing_.joinable()) closing_.join();
  }

  bool Open(std::string* error) override {
    if (sender_) return true;
    if (closing_.joinable()) closing_.join();  // the port before lets go first
    std::string absent, listed, complaint;
    bool reached = false;
    for (const MidiSystem* system : SystemsFor(api_)) {
      if (system->api == MidiApi::kJack) {
        JackRefusal refusal = JackRefusal::kNone;
        std::string why;
        if (std::unique_ptr<JackMidiOut> out = JackMidiOut::Open(port_, &refusal, &why)) {
          // Copied before the move: within one call, out could be emptied before its name is read.
          const std::string shown = out->name();
          return Start(std::move(out), shown);
        }
        // A server that is there but fails ends the search; with no server or no match the next
        // system still gets its turn.
        if (refusal == JackRefusal::kFailed) return Fail(error, why);
        if (refusal == JackRefusal::kNoServer)
          absent += std::string(absent.empty() ? "" : "; ") + system->absent;
        reached = reached || refusal == JackRefusal::kNoMatch;
        if (refusal == JackRefusal::kNoMatch && !why.empty())
          listed += (listed.empty() ? "" : ", ") + why;
        continue;
      }
      std::unique_ptr<RtMidiOut> out = Connect<RtMidiOut>(*system, &complaint);
      if (!out) {
        absent += std::string(absent.empty() ? "" : "; ") + system->absent;
        continue;
      }
      reached = true;
      if (port_.empty()) {
        out->openVirtualPort(kClientName);
        if (!complaint.empty()) return Fail(error, "cannot make the virtual port: " + complaint);
        return Start(std::make_unique<RtPort>(std::move(out), ""), kClientName);
      }
      const std::vector<std::string> names = PortNames(*out);
      for (size_t i = 0; i < names.size(); ++i) {
        if (!ContainsFolded(names[i], port_)) continue;
        // PortNames lists the ports by number from 0, so the index of a name is the number to
        // open. The first match wins, even if later names match too.
        out->openPort(unsigned(i), kClientName);
        if (!out->isPortOpen())
          return Fail(error, "cannot open MIDI port " + names[i] + ": " + complaint);
        return Start(std::make_unique<RtPort>(std::move(out), names[i]), names[i]);
      }
      for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name + " (" + system->name + ")";
    }
    // Two different failures: no system could be reached at all, or some were and none had a
    // fitting port. The second message also names the systems that were absent, since the port
    // wanted may belong to one of them.
    if (!reached) return Fail(error, "no MIDI system to send to: " + absent);
    return Fail(error, "no MIDI port matches '" + port_ +
                           "'; the ports there are: " + (listed.empty() ? "none" : listed) +
                           (absent.empty() ? "" : " (" + absent + ")"));
  }

  // The sender ends in the background: what is still due, its last note offs and JACK's last
  // cycles take a moment the program does not wait for.
  void Close() override {
    if (!sender_) return;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (closing_.joinable()) closing_.join();
    // The move leaves sender_ empty at once, so is_open is false and further notes are dropped
    // while the old sender ends.
    closing_ = std::thread([sender = std::move(sender_)]() mutable { sender.reset(); });
    name_.clear();
  }
  bool is_open() const override { return sender_ && !sender_->lost(); }
  std::string port_name() const override { return name_; }

  void Note(const LiveNote& note) override {
    if (!sender_) return;
    // With the voices split, voice 1 goes one channel up: channel_ 2 becomes 3. Accents replace
    // the velocity asked for altogether, giving 112 on a downbeat and 80 elsewhere.
    NoteStyle style{.channel = uint8_t(channel_ + (split_ ? note.part.voice : 0)),
                    .velocity = accent_
                                    ? (note.part.downbeat ? kDownbeatVelocity : kOffbeatVelocity)
                                    : velocity_,
                    .from_start = note.from_start};
    // A pitch bend acts on its whole channel, so notes tuned that way give up the channel chosen
    // by voice above; the other tuning forms keep it.
    if (note.tuned) {
      style.tuning = tuning_midi_;
      style.pitch = *note.tuned;
      // Each bend on a channel of its own, in turn from --midi-channel's.
      if (tuning_midi_ == TuningForm::kPitchBend) style.channel = bend_channels_.Next();
    }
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
    // Built before Close, which clears name_. Close also empties sender_, so the next call returns
    // "" and the loss is told once.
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

  bool Start(std::unique_ptr<MidiPort> port, const std::string& shown) {
    name_ = shown;
    // The callback holds its own copy of the name, because Close clears name_ while the sender may
    // still be ending on the other thread.
    sender_ = std::make_unique<TimedSender>(
        std::move(port), program_,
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
  const bool accent_;             // the metre's downbeats stronger than the other notes
  const TuningForm tuning_midi_;  // how tuned notes carry their pitch
  // Must stay declared after channel_, which its initializer reads: members are initialized in the
  // order they are declared.
  BendChannels bend_channels_;    // the thread calling Note's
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
    // Making an output client is the test of whether a system is there. One that is absent is
    // reported and passed over, and the result is true once any system answers, even with no ports
    // to show.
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
