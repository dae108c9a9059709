// The MIDI map file's reader under fuzzing. The input is a map file's text. Every binding taken
// must read back the same from its written line, every refusal name its line, and the map must
// map any message without fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/midi_map.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "midi map fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qel::io::MidiMapReading reading = qel::io::ParseMidiMap(text);
  Check(reading.refusals.size() <= qel::io::kMaxMidiMapRefusals + 1, "too many refusals said");
  for (const std::string& refusal : reading.refusals)
    Check(reading.refused_whole || refusal.starts_with("line ") || refusal.starts_with("and "),
          "a refusal names no line");
  std::string written;
  for (const qel::io::MidiBinding& binding : reading.bindings)
    written += qel::io::MidiBindingLine(binding) + "\n";
  const qel::io::MidiMapReading again = qel::io::ParseMidiMap(written);
  Check(again.refusals.empty() && again.bindings == reading.bindings,
        "the bindings taken do not read back the same from their lines");
  qel::io::MidiMap map(reading.bindings);
  for (int value = 0; value < 128; value += 9)
    for (const qel::io::MidiKind kind :
         {qel::io::MidiKind::kNoteOn, qel::io::MidiKind::kControlChange,
          qel::io::MidiKind::kProgramChange})
      for (const qel::io::MidiBinding& binding : reading.bindings)
        (void)map.KeyFor({kind, uint8_t(binding.channel < 0 ? 0 : binding.channel), binding.number,
                          uint8_t(value)});
  return 0;
}
