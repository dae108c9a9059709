// What a run connects to live, before its machine starts: MIDI out and MIDI in with their map and
// the leader to follow, OSC in and out, as the options ask. Each is opened at once when asked for;
// the window keeps them ready for its keys (Ctrl+F10, Ctrl+F12) even when not.
#pragma once

#include "backends/common/backends.h"

namespace qel {

// The name of the MIDI map in the files' folder, loaded at the start and written by MIDI learn.
inline constexpr char kMidiMapName[] = "qel-midi-map.txt";

// False when a port or leader asked for cannot be had, or --midi-map's file is refused whole
// (said on standard error): the run does not start.
bool OpenLiveOut(io::RunInputs& run);
bool OpenLiveIn(io::RunInputs& run);
// OSC in and out as the options ask; OSC in not in a replay, whose keys are its journal's.
bool OpenOsc(io::RunInputs& run);

}  // namespace qel
