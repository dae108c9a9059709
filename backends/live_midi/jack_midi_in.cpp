#include "backends/live_midi/jack_midi_in.h"

#include <jack/midiport.h>

#include <algorithm>

#include "backends/common/wall_clock.h"
#include "backends/live_midi/midi_systems.h"

namespace qel::io {
namespace {

constexpr char kInName[] = "The Zelvarine in";

}  // namespace

std::unique_ptr<JackMidiIn> JackMidiIn::Open(const std::string& wanted, ArrivedRing& into,
                                             Refusal* refusal, std::string* why) {
  auto refuse = [&](Refusal kind, std::string text) {
    *refusal = kind;
    *why = std::move(text);
    return nullptr;
  };
  SilenceLibraries();
  std::shared_ptr<JackClient> joined = JackClient::Join(refusal, why);
  if (!joined) return nullptr;
  jack_client_t* client = joined->get();
  jack_port_t* port =
      jack_port_register(client, kInName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!port) return refuse(Refusal::kFailed, "cannot make the JACK port");
  std::unique_ptr<JackMidiIn> in(new JackMidiIn(std::move(joined), port, into));
  if (!in->joined_->Add(in.get())) return refuse(Refusal::kFailed, "MIDI in is open");
  in->added_ = true;
  // Named as the virtual port of RtMidi's systems is, but for a second instance, whose client has
  // another name; connected, by the port it listens to.
  const bool first = std::string(jack_get_client_name(client)) == kClientName;
  in->name_ = first ? kInName : jack_port_name(port);
  if (wanted.empty()) return in;
  std::string listed;
  const std::string source = FindJackPort(client, wanted, JackPortIsOutput, &listed);
  if (source.empty()) return refuse(Refusal::kNoMatch, listed);
  if (jack_connect(client, source.c_str(), jack_port_name(port)) != 0)
    return refuse(Refusal::kFailed, "cannot connect " + source + " to " + jack_port_name(port));
  in->name_ = source;
  return in;
}

JackMidiIn::~JackMidiIn() {
  if (added_) joined_->Remove(this);
  // A server that has gone takes no more requests.
  if (!server_gone()) jack_port_unregister(client_, port_);
}

// JACK's process thread: no lock, no allocation. An event is a whole message: a SysEx is left out
// whole, anything else longer than three bytes (running status packed in one event) goes on in
// pieces for the parser.
void JackMidiIn::Process(jack_nframes_t frames) {
  // On the program's steady clock: JACK's own (jack_get_time) may be another, CLOCK_MONOTONIC_RAW,
  // which strays from it by the clock's corrections since the machine started.
  const int64_t cycle_ns = SteadyNowNs();
  const double ns_per_frame = 1e9 / jack_get_sample_rate(client_);
  void* buffer = jack_port_get_buffer(port_, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
    if (event.buffer[0] == 0xF0) continue;
    ArrivedMidi arrived;
    arrived.at_ns = cycle_ns + int64_t(event.time * ns_per_frame);
    for (size_t at = 0; at < event.size; at += 3) {
      arrived.size = uint8_t(std::min<size_t>(3, event.size - at));
      std::copy_n(event.buffer + at, arrived.size, arrived.bytes.begin());
      into_.Push(arrived);
    }
  }
}

}  // namespace qel::io
