// The program's one JACK client, "The Zelvarine" (a second instance's has the name JACK gives it,
// "The Zelvarine-01"), shared by live out, MIDI in and the transport follower: each part adds its
// own port and takes its share of every cycle. One client, not one a part: a patchbay shows the
// program as one, and JACK's library may lose a second client of one process its wake-ups for
// good (the process's clients share one table of the server's semaphores, and a slot that another
// program's short-lived client just left can still be held when our next client is given it).
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "backends/live_midi/jack_ports.h"

namespace qel::io {

class JackClient {
 public:
  // What takes a share of the client's callbacks.
  class Part {
   public:
    virtual ~Part() = default;
    // JACK's process thread: no lock, no allocation.
    virtual void Process(jack_nframes_t frames) = 0;
    // JACK's notification thread: ports connected, and a cycle some client missed.
    virtual void Connected(jack_port_id_t, jack_port_id_t) {}
    virtual void XRun() {}
  };

  // The process's client (the server JACK_DEFAULT_SERVER names, or the default), joined and
  // started by the first part that asks, closed when the last lets go; a client whose server has
  // gone is not handed out again. nullptr with *refusal and *why.
  static std::shared_ptr<JackClient> Join(JackRefusal* refusal, std::string* why);
  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  jack_client_t* get() const { return client_; }
  bool server_gone() const { return gone_.load(std::memory_order_acquire); }

  // From the return on, the part has its share of the callbacks; false when there is no room.
  bool Add(Part* part);
  // From the return on, no callback is in the part, nor will be.
  void Remove(Part* part);

 private:
  explicit JackClient(jack_client_t* client) : client_(client) {}
  static int Process(jack_nframes_t frames, void* arg);
  static void Gone(void* arg);
  static int XRun(void* arg);
  static void Connected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg);
  // Calls each part there is, counting itself in callbacks_ meanwhile.
  template <typename Call>
  void ForEachPart(Call call);

  static constexpr size_t kMaxParts = 4;
  jack_client_t* client_;
  std::atomic<bool> gone_{false};
  std::array<std::atomic<Part*>, kMaxParts> parts_{};
  std::atomic<int> callbacks_{0};  // callbacks running now, on either of JACK's threads
};

}  // namespace qel::io
