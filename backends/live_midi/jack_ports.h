// What JACK's own clients of the program (MIDI in and out) share: why one could not be opened,
// and the port a part of a name picks.
#pragma once

#include <jack/jack.h>

#include <string>

namespace qel::io {

enum class JackRefusal { kNone, kNoServer, kNoMatch, kFailed };

// The first MIDI port with `flags` (JackPortIsOutput: those that play; JackPortIsInput: those that
// listen) whose name has `wanted` in it, in either case; "" when none, with the ports there are
// in *listed ("synth:midi_in (JACK), ...").
std::string FindJackPort(jack_client_t* client, const std::string& wanted, unsigned long flags,
                         std::string* listed);

}  // namespace qel::io
