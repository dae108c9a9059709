// Live out to JACK through a client of the program's own: the sender hands each message over
// ahead of its time, through a lock-free ring, and the process callback writes it at its own frame
// of the cycle it falls in (RtMidi's JACK output puts everything at the start of the next cycle).
// A listener that connects later is given, at the start of its first cycles, the program changes
// and a running clock's Continue that went by before it came. The client counts its cycles too:
// a port just connected, or about to close, waits for cycles to pass rather than guess their time,
// which a busy machine or PipeWire's long cycles stretch.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/live_midi/jack_client.h"
#include "backends/live_midi/timed_sender.h"

namespace qel::io {

class JackMidiOut final : public MidiPort, private JackClient::Part {
 public:
  // Adds an output port "The Zelvarine" to the program's JACK client (jack_client.h), connected to the first input port whose name has `wanted` in it (none when empty:
  // others connect to it). nullptr with *refusal and *why (for kNoMatch the ports there are).
  static std::unique_ptr<JackMidiOut> Open(const std::string& wanted, JackRefusal* refusal,
                                           std::string* why);
  // What was handed over leaves first, and the last note offs again where a listener missed a
  // cycle meanwhile; a stalled server is waited for kStalledServer_ns at most.
  ~JackMidiOut() override;
  JackMidiOut(const JackMidiOut&) = delete;
  JackMidiOut& operator=(const JackMidiOut&) = delete;

  // What it plays to: the port connected, or its own client's name.
  const std::string& name() const { return name_; }

  void Send(std::span<const uint8_t> message, int64_t at_ns) override;
  bool StillThere() override;
  // The cycle a message falls in must have it before it runs: two periods, and a margin for the
  // sender's thread waking late.
  int64_t lead_ns() const override { return lead_ns_; }

 private:
  // The longest message the sender makes: a tuned note's single-note tuning change.
  static constexpr size_t kMaxMessage_bytes = 12;
  struct Timed {
    int64_t at_ns;
    uint8_t size;
    std::array<uint8_t, kMaxMessage_bytes> bytes;
  };

  JackMidiOut(std::shared_ptr<JackClient> joined, jack_port_t* port, jack_ringbuffer_t* ring)
      : joined_(std::move(joined)), client_(joined_->get()), port_(port), ring_(ring) {
    programs_.fill(-1);
  }
  void Process(jack_nframes_t frames) override;
  void XRun() override;
  void Connected(jack_port_id_t a, jack_port_id_t b) override;
  // The process thread's: what sets a listener up, at the cycle's first frame; and what passes
  // that does.
  void Welcome(void* buffer);
  void Passed(const Timed& message);
  // Into the ring, waiting while it is full (a server stalled) until deadline_ns.
  void Push(const Timed& message, int64_t deadline_ns);
  // Until `cycles` cycles have begun since the call. False when timeout_ns passed first or the
  // server went away.
  bool Wait(int cycles, int64_t timeout_ns);
  bool server_gone() const { return joined_->server_gone(); }

  std::shared_ptr<JackClient> joined_;
  jack_client_t* client_;
  jack_port_t* port_;
  jack_ringbuffer_t*
      ring_;  // Timed messages, in time order: the sender's to write, Process's to read
  std::string name_;
  std::string own_port_;  // our port's full name, as the connect callback is told it
  std::string target_;    // the port connected to at the start; empty: none
  int64_t lead_ns_ = 0;
  bool active_ = false;  // its share of the cycles runs
  std::atomic<uint64_t> cycles_{0};
  std::atomic<uint64_t> xruns_{0};
  std::atomic<uint32_t> joins_{0};  // connections made to our port
  // The sender thread's own.
  int64_t last_at_ns_ = INT64_MIN;  // what is handed over never goes before what was
  uint64_t xruns_at_last_send_ = 0;
  std::vector<Timed> ending_;  // the note offs, controllers and Stop since the last note on
  // The process thread's own.
  uint32_t joins_seen_ = 0;
  int welcome_cycles_ = 0;
  std::array<int16_t, 16> programs_;  // each channel's last program change; -1: none yet
  bool clock_running_ = false;        // Start or Continue went by, Stop not since
};

}  // namespace qel::io
