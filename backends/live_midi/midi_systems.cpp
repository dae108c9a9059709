/*
 * Holds what MIDI in and out both need to know of the systems: the table SystemsFor picks from,
 * and helpers for RtMidi's errors, port names and matching by part of a name.
 */
#include "backends/live_midi/midi_systems.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "backends/common/quiet_alsa.h"
#include "backends/live_midi/quiet_jack.h"

namespace qel::io {
namespace {

// Callers try the systems in this order, so under kAny ALSA comes before JACK.
constexpr MidiSystem kSystems[] = {
    {MidiApi::kAlsa, RtMidi::LINUX_ALSA, "ALSA",
     "the ALSA sequencer is not there (no /dev/snd/seq: no sound driver, or its snd-seq module "
     "is not loaded)"},
    {MidiApi::kJack, RtMidi::UNIX_JACK, "JACK", "no JACK server runs"},
};

}  // namespace

std::vector<const MidiSystem*> SystemsFor(MidiApi api) {
  std::vector<const MidiSystem*> systems;
  for (const MidiSystem& system : kSystems)
    if (api == MidiApi::kAny || api == system.api) systems.push_back(&system);
  return systems;
}

void SilenceLibraries() {
  QuietJack();
  QuietAlsa();
}

// A later error replaces an earlier one; warnings are dropped, as is everything when kept is null.
void KeepRtMidiError(RtMidiError::Type type, const std::string& text, void* kept) {
  if (kept && type != RtMidiError::WARNING) *static_cast<std::string*>(kept) = text;
}

std::vector<std::string> PortNames(RtMidi& midi) {
  std::vector<std::string> names;
  const unsigned count = midi.getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(midi.getPortName(i));
  return names;
}

bool ContainsFolded(std::string_view text, std::string_view part) {
  // Without the casts a negative char would reach std::tolower, which is undefined.
  auto fold = [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), fold) != text.end();
}

}  // namespace qel::io
