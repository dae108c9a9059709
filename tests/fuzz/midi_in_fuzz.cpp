// The MIDI input parser under fuzzing. The input is bytes as a port would deliver them. They are
// parsed whole and again split where the input's first byte says: both must give the same
// messages, each a well-formed one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "midi/midi_in_parser.h"

namespace {

using qel::io::MidiMessage;

std::vector<MidiMessage> Parse(std::span<const uint8_t> bytes, size_t split) {
  qel::io::MidiInParser parser;
  std::vector<MidiMessage> messages;
  const auto keep = [&](const MidiMessage& m) {
    if (m.channel > 15 || m.data1 > 127 || m.data2 > 127) {
      std::fprintf(stderr, "midi in fuzz: a message out of range\n");
      std::abort();
    }
    messages.push_back(m);
  };
  parser.Feed(bytes.first(split), keep);
  parser.Feed(bytes.subspan(split), keep);
  return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  if (Parse(bytes, 0) != Parse(bytes, data[0] % (bytes.size() + 1))) {
    std::fprintf(stderr, "midi in fuzz: split bytes gave other messages\n");
    std::abort();
  }
  return 0;
}
