// MIDI in from JACK through the program's own client (jack_client.h): each event is stamped with its frame's
// moment inside the cycle (the cycle's run on the steady clock, plus its offset), which a clock
// follower needs and RtMidi does not give, and each event is a message of its own, so one that
// is malformed (a SysEx never ended) cannot swallow the ones after it, as it does in RtMidi.
#pragma once

#include <jack/jack.h>

#include <memory>
#include <string>

#include "backends/common/live_in.h"
#include "backends/live_midi/jack_client.h"

namespace qel::io {

class JackMidiIn final : private JackClient::Part {
 public:
  // Why Open gave nothing.
  using Refusal = JackRefusal;

  // Adds an input port "The Zelvarine in" to the program's JACK client, connected to the
  // first output port whose name has wanted in it (none when empty: others connect to it); what
  // comes goes into `into`. nullptr with *refusal and *why (for kNoMatch the ports there are).
  static std::unique_ptr<JackMidiIn> Open(const std::string& wanted, ArrivedRing& into,
                                          Refusal* refusal, std::string* why);
  ~JackMidiIn() override;
  JackMidiIn(const JackMidiIn&) = delete;
  JackMidiIn& operator=(const JackMidiIn&) = delete;

  // What it listens to: the port connected, or its own ("The Zelvarine in"; a second instance's
  // with its client's name, "The Zelvarine-01:The Zelvarine in").
  const std::string& name() const { return name_; }
  bool server_gone() const { return joined_->server_gone(); }

 private:
  JackMidiIn(std::shared_ptr<JackClient> joined, jack_port_t* port, ArrivedRing& into)
      : joined_(std::move(joined)), client_(joined_->get()), port_(port), into_(into) {}
  void Process(jack_nframes_t frames) override;

  std::shared_ptr<JackClient> joined_;
  jack_client_t* client_;
  jack_port_t* port_;
  ArrivedRing& into_;
  std::string name_;
  bool added_ = false;  // its share of the cycles runs
};

}  // namespace qel::io
