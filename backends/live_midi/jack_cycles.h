// JACK's cycles as they pass, counted by a small client of the program's own, without ports. What
// RtMidi's JACK output is sent leaves in the next cycle, and a connection made or a port closed
// takes effect at a cycle's edge: waits for JACK count its cycles rather than guess their time,
// which a busy machine or PipeWire's long cycles stretch. The client also hears the server going
// away, and cycles that a client missed (xruns).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace qel::io {

class JackCycles {
 public:
  // Joins the JACK server that JACK_DEFAULT_SERVER (or the default) names; nullptr when there is
  // none to join.
  static std::unique_ptr<JackCycles> Join(const char* client_name);
  ~JackCycles();
  JackCycles(const JackCycles&) = delete;
  JackCycles& operator=(const JackCycles&) = delete;

  // Waits until `cycles` cycles have begun since the call. False when timeout_ns passed first or
  // the server went away.
  bool Wait(int cycles, int64_t timeout_ns);
  // The server has stopped (or shut this client out): no cycle will come.
  bool server_gone() const { return gone_.load(std::memory_order_acquire); }
  // Cycles some client did not finish in time (a busy machine): what they were sent in them may
  // never have reached them.
  uint64_t xruns() const { return xruns_.load(std::memory_order_acquire); }

 private:
  explicit JackCycles(jack_client_t* client) : client_(client) {}
  static int Counted(jack_nframes_t, void* self);
  static void Gone(void* self);
  static int XRun(void* self);

  jack_client_t* client_;
  std::atomic<uint64_t> cycles_{0};
  std::atomic<uint64_t> xruns_{0};
  std::atomic<bool> gone_{false};
};

}  // namespace qel::io
