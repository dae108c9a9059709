// MIDIWRIT: writes the notes of a recording as a MIDI text file (TXT2MIDI.nnn) in the line form
// the t2mf converter reads.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel {

struct Program;

// Returns the number of the file it opened (or the number its search reached on failure).
int16_t MidiOpen(Program& p, int16_t start_number, std::string_view scale_name,
                 std::string_view title);
void MidiNote(Program& p, int16_t n);
void MidiClose(Program& p);

}  // namespace qel
