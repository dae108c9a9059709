// A JACK client for the tests: records every MIDI event its input port gets, with the moment it
// got it on the steady clock (CLOCK_MONOTONIC, in microseconds, as JACK's own clock), and writes
// them on standard output as they come, line by line, until asked to end (SIGTERM, SIGINT). The
// server's frame count is no clock to go by, nor the cycle times it derives from it: a busy
// machine's cycles run late or are missed, and its estimates drift from real time by a lot. The
// moment this client's cycle ran is when a synth would have had the events. Each event is kept
// whole, a SysEx of any length too.
//   midi_recorder CLIENT   (its port: CLIENT:input)
#include <signal.h>
#include <unistd.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Event {
  int64_t at_us;
  uint32_t first, size;  // its bytes in g_bytes
};

constexpr size_t kMaxEvents = 1 << 20, kMaxBytes = 1 << 24;
// Filled by the process callback, read as they come.
std::vector<Event> g_events(kMaxEvents);
std::vector<uint8_t> g_bytes(kMaxBytes);
std::atomic<size_t> g_count{0};
size_t g_bytes_used = 0;  // the process callback's own
jack_port_t* g_input = nullptr;
volatile sig_atomic_t g_ending = 0;

int Process(jack_nframes_t frames, void* arg) {
  auto* client = static_cast<jack_client_t*>(arg);
  // Each event is its offset into the cycle later than the cycle's run.
  const jack_time_t cycle_us = jack_get_time();
  const double us_per_frame = 1e6 / jack_get_sample_rate(client);
  void* buffer = jack_port_get_buffer(g_input, frames);
  const uint32_t n = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < n; ++i) {
    jack_midi_event_t e;
    if (jack_midi_event_get(&e, buffer, i) != 0) continue;
    const size_t at = g_count.load(std::memory_order_relaxed);
    if (at >= kMaxEvents || g_bytes_used + e.size > kMaxBytes) break;
    g_events[at] = {int64_t(cycle_us) + int64_t(e.time * us_per_frame), uint32_t(g_bytes_used),
                    uint32_t(e.size)};
    std::copy(e.buffer, e.buffer + e.size, g_bytes.begin() + std::ptrdiff_t(g_bytes_used));
    g_bytes_used += e.size;
    g_count.store(at + 1, std::memory_order_release);
  }
  return 0;
}

void End(int) { g_ending = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: midi_recorder CLIENT\n");
    return 2;
  }
  jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
  if (!client) {
    std::fprintf(stderr, "midi_recorder: no JACK server\n");
    return 1;
  }
  g_input = jack_port_register(client, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, Process, client);
  signal(SIGTERM, End);
  signal(SIGINT, End);
  if (!g_input || jack_activate(client) != 0) {
    std::fprintf(stderr, "midi_recorder: cannot take part\n");
    return 1;
  }
  size_t written = 0;
  auto write_new = [&written] {
    const size_t n = g_count.load(std::memory_order_acquire);
    for (; written < n; ++written) {
      const Event& e = g_events[written];
      std::printf("%lld:", (long long)e.at_us);
      for (uint32_t b = e.first; b < e.first + e.size; ++b) std::printf(" %02x", g_bytes[b]);
      std::printf("\n");
    }
    std::fflush(stdout);
  };
  while (!g_ending) {
    write_new();
    usleep(10'000);
  }
  jack_deactivate(client);
  write_new();
  jack_client_close(client);
  return 0;
}
