// Turns points into notes: every CF-th call looks up the point's bands in the note tables and
// sends the notes to the music-string player (and, while recording, to the MIDI writer).
#pragma once

#include <cstdint>
#include <optional>

namespace qel {

struct Program;

void TempoInit(Program& p);
void SetBands(Program& p, float range);
void PlayPoint(Program& p, float x, float y, int16_t scale);

// The band 0..15 whose centre is nearest to coord (band 0 centred on band_low), halves to even;
// outside the bands the nearest outer band; nullopt when coord is not a number.
std::optional<int16_t> BandIndex(float coord, float band_low, float band_width);

}  // namespace qel
