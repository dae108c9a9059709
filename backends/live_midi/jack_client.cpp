/*
 * Shares one JACK client among parts held in atomic slots, so that JACK's threads reach them
 * without a lock. Join opens and activates the client or returns the living one; each callback
 * then walks the slots, counted in callbacks_ so that Remove can wait it out. A shutdown only sets
 * a flag, which Join and the destructor consult.
 */
#include "backends/live_midi/jack_client.h"

#include <time.h>

#include <mutex>

#include "backends/live_midi/midi_systems.h"
#include "backends/live_midi/quiet_jack.h"

namespace qel::io {
namespace {

constexpr timespec kCallbackPoll{0, 50'000};  // a callback runs for microseconds

}  // namespace

std::shared_ptr<JackClient> JackClient::Join(JackRefusal* refusal, std::string* why) {
  static std::mutex joining;
  static std::weak_ptr<JackClient> joined;
  // Held through opening and activation, so two threads asking at once cannot each open a client.
  const std::lock_guard<std::mutex> lock(joining);
  if (std::shared_ptr<JackClient> client = joined.lock(); client && !client->server_gone())
    return client;
  QuietJack();
  jack_status_t status{};
  jack_client_t* handle = jack_client_open(kClientName, JackNoStartServer, &status);
  if (!handle) {
    const bool no_server = (status & JackServerFailed) != 0;
    *refusal = no_server ? JackRefusal::kNoServer : JackRefusal::kFailed;
    *why = no_server ? "no JACK server runs" : "the JACK server takes no client of ours";
    return nullptr;
  }
  // From here the shared_ptr owns the handle: if activation fails, returning closes it.
  std::shared_ptr<JackClient> client(new JackClient(handle));
  // Every callback is set before the client starts: JACK takes none after.
  jack_set_process_callback(handle, Process, client.get());
  jack_on_shutdown(handle, Gone, client.get());
  jack_set_xrun_callback(handle, XRun, client.get());
  jack_set_port_connect_callback(handle, Connected, client.get());
  if (jack_activate(handle) != 0) {
    *refusal = JackRefusal::kFailed;
    *why = "cannot start the JACK client";
    return nullptr;
  }
  joined = client;
  return client;
}

JackClient::~JackClient() {
  // A server that has gone takes no more requests.
  if (!server_gone()) jack_deactivate(client_);
  jack_client_close(client_);
}

// The exchange claims a slot only while it is still empty, so two parts cannot take the same one.
// Callbacks may reach the part before this returns, so it must be ready beforehand.
bool JackClient::Add(Part* part) {
  for (std::atomic<Part*>& slot : parts_) {
    Part* empty = nullptr;
    if (slot.compare_exchange_strong(empty, part)) return true;
  }
  return false;
}

// Not to be called from inside a part's callback: that callback is itself counted, and the wait
// would never end.
void JackClient::Remove(Part* part) {
  for (std::atomic<Part*>& slot : parts_) {
    Part* was = part;
    slot.compare_exchange_strong(was, nullptr);
  }
  // A callback that found the part counted itself in before it looked (all of it sequentially
  // consistent), so it is seen here until it has left.
  while (callbacks_.load() > 0) nanosleep(&kCallbackPoll, nullptr);
}

template <typename Call>
void JackClient::ForEachPart(Call call) {
  callbacks_.fetch_add(1);
  for (std::atomic<Part*>& slot : parts_)
    if (Part* part = slot.load()) call(*part);
  callbacks_.fetch_sub(1);
}

int JackClient::Process(jack_nframes_t frames, void* arg) {
  static_cast<JackClient*>(arg)->ForEachPart([frames](Part& part) { part.Process(frames); });
  return 0;
}

void JackClient::Gone(void* arg) {
  static_cast<JackClient*>(arg)->gone_.store(true, std::memory_order_release);
}

int JackClient::XRun(void* arg) {
  static_cast<JackClient*>(arg)->ForEachPart([](Part& part) { part.XRun(); });
  return 0;
}

void JackClient::Connected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
  // Disconnections are not passed on to the parts.
  if (!connect) return;
  static_cast<JackClient*>(arg)->ForEachPart([a, b](Part& part) { part.Connected(a, b); });
}

}  // namespace qel::io
