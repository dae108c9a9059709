// Live in: MIDI coming from a port (--midi-in, Ctrl+F12 in the window, Web MIDI in the page), as
// the bytes came with the moment they came. What carries them (RtMidi, the browser, nothing in the
// headless-only build) comes from the program's main; MidiInput (midi_input.h) makes them actions.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::io {

// A message as it came: up to three bytes (SysEx is never kept), at at_ns on the steady clock.
struct ArrivedMidi {
  int64_t at_ns = 0;
  std::array<uint8_t, 3> bytes{};
  uint8_t size = 0;
};

// Messages handed from the thread they arrive on (a MIDI library's, a JACK cycle's) to the
// program's, without a lock or an allocation on the way in: one writer, one reader. A full ring
// drops what comes and counts it.
class ArrivedRing {
 public:
  static constexpr size_t kCapacity = 4096;  // a second of the densest MIDI a cable carries

  // The writer's side: false when full.
  bool Push(const ArrivedMidi& message) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[head % kCapacity] = message;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // The reader's side: appends what came, in order.
  void TakeInto(std::vector<ArrivedMidi>* into) {
    const size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) into->push_back(slots_[tail % kCapacity]);
    tail_.store(tail, std::memory_order_release);
  }
  bool empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_relaxed);
  }
  // Messages dropped since the last call.
  uint64_t TakeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

 private:
  std::array<ArrivedMidi, kCapacity> slots_{};
  std::atomic<size_t> head_{0}, tail_{0};
  std::atomic<uint64_t> dropped_{0};
};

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
