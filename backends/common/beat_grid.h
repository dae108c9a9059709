// Where a followed leader's grid puts a sound: each note starts on the grid of its own length (a
// sixteenth at every sixteenth of the leader's song, a triplet at every triplet), or on a clock
// pulse where its length is no whole number of pulses.
#pragma once

#include <cstdint>

#include "backends/common/leader.h"

namespace qel::io {

// How far to move a sound that would be heard at heard_ns, lasting length_ns with its rest, onto
// the nearest point of that grid: later when positive, earlier when negative, never by more than
// half a step; 0 while the leader gives no grid (stopped, no tempo).
int64_t GridShiftNs(const Leader& leader, int64_t heard_ns, int64_t length_ns);

}  // namespace qel::io
