// Where the MIDI writer stands in its recording; the context holds it, the writer alone changes it.
#pragma once

#include <cstdint>
#include <string>

#include "midi/recording_file.h"

namespace qel {

struct MidiWriterState {
  int32_t MidiTime = 0;
  int16_t MidiStep = 0;
  std::string MidiFileName;
  io::RecordingFile file;  // open from MidiOpen to MidiClose
};

}  // namespace qel
