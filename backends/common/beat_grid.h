// Where a followed leader's grid puts a sound: each note starts on the grid of its own length (a
// sixteenth at every sixteenth of the leader's song, a triplet at every triplet), or on a clock
// pulse where its length is no whole number of pulses.
#pragma once

#include <cstdint>

#include "backends/common/leader.h"

namespace qel::io {

// How far to move a sound that would be heard at heard_ns, lasting length_ns with its rest, onto
// that grid: later when positive, earlier when negative; 0 while the leader gives no grid
// (stopped, no tempo). It goes to the point nearest to where the shift before it would put it
// (previous_shift_ns), so that a music a little off the leader's tempo keeps its place on the grid
// rather than jumping between two points, and never before earliest_ns (a live note cannot go out
// in the past): to the next point then.
int64_t GridShiftNs(const Leader& leader, int64_t heard_ns, int64_t length_ns,
                    int64_t previous_shift_ns = 0, int64_t earliest_ns = INT64_MIN);

}  // namespace qel::io
