// Where a transport's beat grid falls on the steady clock, from the song position it gives in
// bars, beats and ticks (as JACK's BBT does) and the moment that position held. Plain numbers, so
// that the arithmetic is tried without a server.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::io {

struct TransportPosition {
  bool rolling = false;
  int32_t bar = 1;   // counted from 1
  int32_t beat = 1;  // in the bar, counted from 1
  double tick = 0;   // in the beat, counted from 0
  double ticks_per_beat = 0;
  double beats_per_bar = 0;
  double beats_per_minute = 0;
  int64_t at_ns = 0;  // when the song was there, on the steady clock
};

// The first time at or after time_ns when the song reaches a multiple of grid_pulses (24 a beat,
// counted from the song's first beat). None while the transport stands, for a position that makes
// no sense (no tempo, no ticks in a beat, a song longer than decades) and for a time_ns so far
// from the position's that no tempo can be taken to hold between them.
std::optional<int64_t> NextTransportGridNs(const TransportPosition& position, int64_t time_ns,
                                           int grid_pulses);

}  // namespace qel::io
