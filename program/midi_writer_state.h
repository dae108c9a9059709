// Where the MIDI writer stands in its recording; the context holds it, the writer alone changes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qel {

struct MidiWriterState {
  int32_t MidiTime = 0;
  int16_t MidiStep = 0;
  std::string MidiFileName;
  std::FILE* file = nullptr;  // open from MidiOpen to MidiClose
  long bytes_written = 0;
};

}  // namespace qel
