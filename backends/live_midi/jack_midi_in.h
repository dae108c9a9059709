// MIDI in from JACK through a client of the program's own: each event is stamped with its frame's
// moment inside the cycle (the cycle's run on the steady clock, plus its offset), which a clock
// follower needs and RtMidi does not give, and each event is a message of its own, so one that
// is malformed (a SysEx never ended) cannot swallow the ones after it, as it does in RtMidi.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>

#include "backends/common/live_in.h"
#include "backends/live_midi/jack_ports.h"

namespace qel::io {

class JackMidiIn {
 public:
  // Why Open gave nothing.
  using Refusal = JackRefusal;

  // Joins the server as "The Zelvarine in" with an input port of that name, connected to the
  // first output port whose name has wanted in it (none when empty: others connect to it); what
  // comes goes into `into`. nullptr with *refusal and *why (for kNoMatch the ports there are).
  static std::unique_ptr<JackMidiIn> Open(const std::string& wanted, ArrivedRing& into,
                                          Refusal* refusal, std::string* why);
  ~JackMidiIn();
  JackMidiIn(const JackMidiIn&) = delete;
  JackMidiIn& operator=(const JackMidiIn&) = delete;

  // What it listens to: the port connected, or "The Zelvarine in", its own.
  const std::string& name() const { return name_; }
  bool server_gone() const { return gone_.load(std::memory_order_acquire); }

 private:
  JackMidiIn(jack_client_t* client, jack_port_t* port, ArrivedRing& into)
      : client_(client), port_(port), into_(into) {}
  static int Process(jack_nframes_t frames, void* arg);
  static void Gone(void* arg);

  jack_client_t* client_;
  jack_port_t* port_;
  ArrivedRing& into_;
  std::string name_;
  std::atomic<bool> gone_{false};
};

}  // namespace qel::io
