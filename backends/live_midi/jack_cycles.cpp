#include "backends/live_midi/jack_cycles.h"

#include <time.h>

#include "backends/common/wall_clock.h"

namespace qel::io {

std::unique_ptr<JackCycles> JackCycles::Join(const char* client_name) {
  jack_client_t* client = jack_client_open(client_name, JackNoStartServer, nullptr);
  if (!client) return nullptr;
  std::unique_ptr<JackCycles> cycles(new JackCycles(client));
  jack_set_process_callback(client, Counted, cycles.get());
  jack_on_shutdown(client, Gone, cycles.get());
  jack_set_xrun_callback(client, XRun, cycles.get());
  if (jack_activate(client) != 0) return nullptr;  // the destructor closes the client
  return cycles;
}

JackCycles::~JackCycles() {
  // A server that has gone takes no more requests.
  if (!server_gone()) jack_deactivate(client_);
  jack_client_close(client_);
}

// The process thread's: nothing here may block.
int JackCycles::Counted(jack_nframes_t, void* self) {
  static_cast<JackCycles*>(self)->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

void JackCycles::Gone(void* self) {
  static_cast<JackCycles*>(self)->gone_.store(true, std::memory_order_release);
}

int JackCycles::XRun(void* self) {
  static_cast<JackCycles*>(self)->xruns_.fetch_add(1, std::memory_order_release);
  return 0;
}

bool JackCycles::Wait(int cycles, int64_t timeout_ns) {
  constexpr timespec kPoll{0, 500'000};  // a third of a 64-frame cycle at 44.1 kHz
  const uint64_t until = cycles_.load(std::memory_order_acquire) + uint64_t(cycles);
  const int64_t deadline_ns = SteadyNowNs() + timeout_ns;
  while (cycles_.load(std::memory_order_acquire) < until) {
    if (server_gone() || SteadyNowNs() >= deadline_ns) return false;
    nanosleep(&kPoll, nullptr);
  }
  return true;
}

}  // namespace qel::io
