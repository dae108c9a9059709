// Turns points into notes: every CF-th call looks up the point's bands in the note tables and
// sends the notes to the music-string player (and, while recording, to the MIDI writer).
#pragma once

#include <cstdint>

namespace qel {

struct Program;

void TempoInit(Program& p);
void SetBands(Program& p, float range);
void PlayPoint(Program& p, float x, float y, int16_t scale);

}  // namespace qel
