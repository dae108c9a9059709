// Builds the note tables from the scales once at start-up, drawing the progress text and bar.
#pragma once

#include <cstdint>

namespace qel {

struct Program;

// Fills the tables for all scales with OctaveShift octaves added, drawing the progress text and
// bar.
void CalcNotes(Program& p, int16_t OctaveShift);

}  // namespace qel
