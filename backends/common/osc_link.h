// OSC both ways (--osc-in, --osc-out): messages that come in are read as keys on the network's
// thread and wait here for the keyboard reads, so they take the keys' path (the same effect and
// feedback, and the journal, whose replay needs no network); the notes heard and the points shown
// go out through a sender's own thread, so the program never waits for the network. What carries
// them (liblo, or nothing in the headless-only build) comes from the program's main.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/common/spsc_ring.h"
#include "machine/key_text.h"

namespace qel::io {

class OscIn {
 public:
  // Far more keys than a read could ever leave waiting; a flood beyond it is dropped.
  static constexpr size_t kWaitingKeys = 1024;

  virtual ~OscIn() = default;
  // Where it listens, as bound ("127.0.0.1:9000").
  virtual std::string address() const = 0;
  // What was ignored so far (malformed packets, unknown addresses, bad values, keys dropped),
  // in a sentence; "" for nothing.
  virtual std::string IgnoredText() = 0;

  // A key waits: one atomic load, for every keyboard read.
  bool pending() const { return !keys_.empty(); }
  // The next key for a keyboard read; empty for none.
  KeyText TakeKey() {
    KeyText key;
    keys_.Pop(&key);
    return key;
  }

 protected:
  // Where the network's thread puts the keys.
  SpscRing<KeyText, kWaitingKeys> keys_;
};

class OscOut {
 public:
  virtual ~OscOut() = default;
  // Where it sends ("127.0.0.1:9001").
  virtual std::string address() const = 0;
  // A note heard from on_ns on the steady clock (sent then), at MIDI note key, sounding for
  // length_s; voice 1 the x voice (and the triple metre's one), 2 the y voice. Calls come in time
  // order.
  virtual void Note(int64_t on_ns, int key, double length_s, int voice) = 0;
  // A point shown now at pixel x, y of the screen, in the point's colour number.
  virtual void Point(int x, int y, int colour) = 0;
  // Sends what waits and ends the sender; what went out and what was dropped, in a sentence.
  virtual std::string Close() = 0;
};

}  // namespace qel::io
