// The headless program has no live MIDI and no JACK: the launcher sends every run with
// --midi-out, --midi-in, --follow or --midi-ports to the whole program, which has RtMidi and JACK.
#include <cstdio>

#include "backends/live_midi/live_midi.h"

namespace qel::io {

std::unique_ptr<LiveOut> MakeLiveOut(const Options&) { return nullptr; }
std::unique_ptr<LiveIn> MakeLiveIn(const Options&) { return nullptr; }

std::unique_ptr<Leader> MakeJackTransportLeader(std::string* error) {
  *error = "this program has no JACK; start qel30g8";
  return nullptr;
}

bool ListMidiPorts(const Options&) {
  std::fprintf(stderr, "qel30g8: this program has no live MIDI; start qel30g8\n");
  return false;
}

}  // namespace qel::io
