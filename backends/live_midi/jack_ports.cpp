/*
 * Picks a JACK MIDI port by part of its name and gathers the names it goes through.
 */
#include "backends/live_midi/jack_ports.h"

#include "backends/live_midi/midi_systems.h"

namespace qel::io {

std::string FindJackPort(jack_client_t* client, const std::string& wanted, unsigned long flags,
                         std::string* listed) {
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
  std::string found;
  listed->clear();
  // Ends at the first match, so *listed is complete only when nothing matched.
  for (const char** p = ports; p && *p && found.empty(); ++p) {
    if (ContainsFolded(*p, wanted)) found = *p;
    *listed += (listed->empty() ? "" : ", ") + std::string(*p) + " (JACK)";
  }
  if (ports) jack_free(ports);
  return found;
}

}  // namespace qel::io
