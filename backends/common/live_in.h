// Live in: MIDI coming from a port (--midi-in, Ctrl+F12 in the window, Web MIDI in the page), as
// the bytes came with the moment they came. What carries them (RtMidi, the browser, nothing in the
// headless-only build) comes from the program's main; MidiInput (midi_input.h) makes them actions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/common/spsc_ring.h"

namespace qel::io {

// A message as it came: up to three bytes (SysEx is never kept), at at_ns on the steady clock.
struct ArrivedMidi {
  int64_t at_ns = 0;
  std::array<uint8_t, 3> bytes{};
  uint8_t size = 0;
};

// A second of the densest MIDI a cable carries.
using ArrivedRing = SpscRing<ArrivedMidi, 4096>;

class LiveIn {
 public:
  virtual ~LiveIn() = default;

  // Opens the port the options name (or makes the virtual port "The Zelvarine in"). False with a
  // message naming the port and the ports there are.
  virtual bool Open(std::string* error) = 0;
  virtual void Close() = 0;
  virtual bool is_open() const = 0;
  // The port's name as the system gives it.
  virtual std::string port_name() const = 0;
  // A port that went away closes live in; the first call after that says what happened, later
  // ones "".
  virtual std::string TakeLostMessage() = 0;

  // What came since the last call, in order.
  void Take(std::vector<ArrivedMidi>* into) { arrived_.TakeInto(into); }
  // Something came and is not taken yet: one atomic load, for every keyboard read.
  bool pending() const { return !arrived_.empty(); }

 protected:
  // Where the port's thread puts what comes.
  ArrivedRing arrived_;
};

}  // namespace qel::io
