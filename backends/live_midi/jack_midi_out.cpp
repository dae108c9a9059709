#include "backends/live_midi/jack_midi_out.h"

#include <time.h>

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>

#include "backends/common/wall_clock.h"
#include "backends/live_midi/midi_systems.h"

namespace qel::io {
namespace {

// A connection made takes effect at a cycle's edge: what is sent just after it is lost unless a
// few cycles pass. A server that stalls is waited for this long at most, and one that has gone not
// at all.
constexpr int kOpeningCycles = 3;
// At the end, enough cycles for a listener's missed one to be reported (an xrun) before the port
// closes.
constexpr int kClosingCycles = 8;
constexpr int64_t kOpeningServer_ns = 1'000'000'000;  // the program waits for this one
constexpr int64_t kStalledServer_ns = 5'000'000'000;  // in the background, as live out closes
// The connect callback may come a cycle before the connection carries anything, or just after:
// a new listener is welcomed in two cycles.
constexpr int kWelcomeCycles = 2;
constexpr int64_t kWakeMargin_ns = 2'000'000;
constexpr size_t kRingMessages = 8192;  // minutes of a busy clock, for a server stalled a while
constexpr size_t kEndingKept = 256;     // more than the 128 note offs a silence can take
constexpr timespec kPoll{0, 500'000};   // a third of a 64-frame cycle at 44.1 kHz

constexpr uint8_t kProgram = 0xC0, kClockStart = 0xFA, kClockContinue = 0xFB;

}  // namespace

std::unique_ptr<JackMidiOut> JackMidiOut::Open(const std::string& wanted, JackRefusal* refusal,
                                               std::string* why) {
  auto refuse = [&](JackRefusal kind, std::string text) {
    *refusal = kind;
    *why = std::move(text);
    return nullptr;
  };
  SilenceLibraries();
  std::shared_ptr<JackClient> joined = JackClient::Join(refusal, why);
  if (!joined) return nullptr;
  jack_client_t* client = joined->get();
  jack_port_t* port =
      jack_port_register(client, kClientName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_ringbuffer_t* ring = jack_ringbuffer_create(kRingMessages * sizeof(Timed));
  if (!port || !ring) {
    if (ring) jack_ringbuffer_free(ring);
    if (port) jack_port_unregister(client, port);
    return refuse(JackRefusal::kFailed, "cannot make the JACK port");
  }
  std::unique_ptr<JackMidiOut> out(new JackMidiOut(std::move(joined), port, ring));
  out->name_ = jack_get_client_name(client);
  out->own_port_ = jack_port_name(port);
  const double period_ns = 1e9 * jack_get_buffer_size(client) / jack_get_sample_rate(client);
  out->lead_ns_ = int64_t(2 * period_ns) + kWakeMargin_ns;
  if (!out->joined_->Add(out.get())) return refuse(JackRefusal::kFailed, "live out is open");
  out->active_ = true;
  if (!wanted.empty()) {
    std::string listed;
    out->target_ = FindJackPort(client, wanted, JackPortIsInput, &listed);
    if (out->target_.empty()) return refuse(JackRefusal::kNoMatch, listed);
    if (jack_connect(client, out->own_port_.c_str(), out->target_.c_str()) != 0)
      return refuse(JackRefusal::kFailed,
                    "cannot connect " + out->own_port_ + " to " + out->target_);
    out->name_ = out->target_;
  }
  // Made as live out opens, on the program's thread: the connection settles before anything plays.
  out->Wait(kOpeningCycles, kOpeningServer_ns);
  return out;
}

JackMidiOut::~JackMidiOut() {
  const int64_t deadline_ns = SteadyNowNs() + kStalledServer_ns;
  while (active_ && !server_gone() && jack_ringbuffer_read_space(ring_) > 0 &&
         SteadyNowNs() < deadline_ns)
    nanosleep(&kPoll, nullptr);
  // The last messages reach the listeners in the cycle that writes them; a listener that missed a
  // cycle since they were handed over (a stalled server's first, say) may never have had them, so
  // they go again.
  uint64_t xruns = xruns_at_last_send_;
  while (active_) {
    if (!Wait(kClosingCycles, deadline_ns - SteadyNowNs())) break;
    if (xruns_.load(std::memory_order_acquire) == xruns) break;
    xruns = xruns_.load(std::memory_order_acquire);
    const int64_t now_ns = SteadyNowNs();
    for (Timed message : ending_) {
      message.at_ns = now_ns;
      Push(message, deadline_ns);
    }
    Push({now_ns, 3, {kAllNotesOffMessage[0], kAllNotesOffMessage[1], kAllNotesOffMessage[2]}},
         deadline_ns);
  }
  if (active_) joined_->Remove(this);
  // A server that has gone takes no more requests.
  if (!server_gone()) jack_port_unregister(client_, port_);
  jack_ringbuffer_free(ring_);
}

void JackMidiOut::Send(std::span<const uint8_t> message, int64_t at_ns) {
  if (message.empty() || message.size() > kMaxMessage_bytes) return;
  Timed timed{std::max(at_ns, last_at_ns_), uint8_t(message.size()), {}};
  std::copy(message.begin(), message.end(), timed.bytes.begin());
  last_at_ns_ = timed.at_ns;
  xruns_at_last_send_ = xruns_.load(std::memory_order_acquire);
  Push(timed, SteadyNowNs() + kStalledServer_ns);
  // What ends notes after the last one began, and the clock's Stop, to be said again as the port
  // closes; the clock's pulses and its Start are not.
  const bool note_on = message.size() == 3 && (message[0] & 0xF0) == 0x90 && message[2] > 0;
  const bool ending = message.size() == 3 || (message.size() == 1 && message[0] == kClockStop);
  if (note_on) ending_.clear();
  if (!note_on && ending && ending_.size() < kEndingKept) ending_.push_back(timed);
}

void JackMidiOut::Push(const Timed& message, int64_t deadline_ns) {
  while (jack_ringbuffer_write_space(ring_) < sizeof message) {
    if (server_gone() || SteadyNowNs() >= deadline_ns) return;
    nanosleep(&kPoll, nullptr);
  }
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&message), sizeof message);
}

bool JackMidiOut::StillThere() {
  // Our own port goes with its server; a gone server takes no more questions either.
  if (server_gone()) return false;
  return target_.empty() || jack_port_by_name(client_, target_.c_str()) != nullptr;
}

bool JackMidiOut::Wait(int cycles, int64_t timeout_ns) {
  const uint64_t until = cycles_.load(std::memory_order_acquire) + uint64_t(cycles);
  const int64_t deadline_ns = SteadyNowNs() + timeout_ns;
  while (cycles_.load(std::memory_order_acquire) < until) {
    if (server_gone() || SteadyNowNs() >= deadline_ns) return false;
    nanosleep(&kPoll, nullptr);
  }
  return true;
}

// JACK's process thread: no lock, no allocation. Each message due before the cycle's end goes at
// its frame, counted from the cycle's run on the program's steady clock (JACK's own, jack_get_time,
// may be another); one already late goes at once, and none before the one before it.
void JackMidiOut::Process(jack_nframes_t frames) {
  cycles_.fetch_add(1, std::memory_order_release);
  const int64_t cycle_ns = SteadyNowNs();
  const double ns_per_frame = 1e9 / jack_get_sample_rate(client_);
  const int64_t cycle_end_ns = cycle_ns + int64_t(frames * ns_per_frame);
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);
  Welcome(buffer);
  jack_nframes_t frame = 0;
  Timed message;
  while (jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&message), sizeof message) ==
         sizeof message) {
    if (message.at_ns >= cycle_end_ns) break;  // a later cycle's
    const double offset = double(message.at_ns - cycle_ns) / ns_per_frame;
    if (offset > frame) frame = std::min(frames - 1, jack_nframes_t(offset));
    if (jack_midi_event_write(buffer, frame, message.bytes.data(), message.size) != 0) break;
    jack_ringbuffer_read_advance(ring_, sizeof message);
    Passed(message);
  }
}

void JackMidiOut::Welcome(void* buffer) {
  const uint32_t joins = joins_.load(std::memory_order_acquire);
  if (joins != joins_seen_) {
    joins_seen_ = joins;
    welcome_cycles_ = kWelcomeCycles;
  }
  if (welcome_cycles_ == 0) return;
  --welcome_cycles_;
  for (size_t channel = 0; channel < programs_.size(); ++channel) {
    if (programs_[channel] < 0) continue;
    const uint8_t change[] = {uint8_t(kProgram | channel), uint8_t(programs_[channel])};
    jack_midi_event_write(buffer, 0, change, sizeof change);
  }
  if (clock_running_) jack_midi_event_write(buffer, 0, &kClockContinue, 1);
}

void JackMidiOut::Passed(const Timed& message) {
  const uint8_t status = message.bytes[0];
  if ((status & 0xF0) == kProgram && message.size == 2) programs_[status & 0x0F] = message.bytes[1];
  if (status == kClockStart || status == kClockContinue) clock_running_ = true;
  if (status == kClockStop) clock_running_ = false;
}

void JackMidiOut::XRun() { xruns_.fetch_add(1, std::memory_order_release); }

// A connection to our port, from whichever end.
void JackMidiOut::Connected(jack_port_id_t a, jack_port_id_t b) {
  for (jack_port_id_t id : {a, b}) {
    const jack_port_t* port = jack_port_by_id(client_, id);
    if (port && own_port_ == jack_port_name(port)) {
      joins_.fetch_add(1, std::memory_order_release);
      return;
    }
  }
}

}  // namespace qel::io
