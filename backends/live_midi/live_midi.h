// Live out to the ALSA sequencer through RtMidi or to JACK through a client of the program's own
// (PipeWire provides both), and the JACK transport to follow. The headless-only build links null/no_live_midi.cpp instead, and the
// launcher sends runs that want live out or the transport to the whole program.
#pragma once

#include <memory>
#include <string>

#include "backends/common/live_in.h"
#include "backends/common/leader.h"
#include "backends/common/live_out.h"
#include "session/command_line.h"

namespace qel::io {

// Live out as the options ask (--midi-out PORT or the virtual port, --midi-api,
// --midi-program), not yet open.
std::unique_ptr<LiveOut> MakeLiveOut(const Options& options);

// MIDI in as the options ask (--midi-in PORT or the virtual port "The Zelvarine in", --midi-api),
// not yet open.
std::unique_ptr<LiveIn> MakeLiveIn(const Options& options);

// --follow jack: the JACK transport, its server joined (the one JACK_DEFAULT_SERVER names, or the
// default). nullptr, with why in *error, when there is none to join.
std::unique_ptr<Leader> MakeJackTransportLeader(std::string* error);

// --midi-ports: the output and input ports of each system there is, on standard output. False, with
// a message on standard error, when no system asked for is there.
bool ListMidiPorts(const Options& options);

}  // namespace qel::io
