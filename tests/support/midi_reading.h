// Reading a Standard MIDI File back in tests: its notes and tempo changes in seconds, through the
// file's own tempo map, as a player of the file would hear them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qel::test {

struct MidiNote {
  double on_s, off_s;
  int key, channel, velocity;
  // What a receiver sounds: the key at twelve-tone equal temperament (69 at 440 Hz), moved by the
  // channel's pitch bend over its range (set by RPN 0, two semitones until then), or as a MIDI
  // Tuning Standard single-note change retuned the key.
  double heard_hz = 0;
};

struct MidiTempo {
  double time_s;
  uint32_t us_per_quarter;
};

struct MidiContent {
  int format = -1, tracks = 0, division = 0;
  std::vector<MidiNote> notes;    // by onset
  std::vector<MidiTempo> tempos;  // in order
  std::vector<int> programs;      // program changes, in order
  std::vector<int> bend_ranges;   // each RPN 0 set (semitones), in order
  std::vector<int64_t> track_end_ticks;
};

// nullopt when the bytes are not a well-formed file (every chunk whole, every track ended).
std::optional<MidiContent> ReadMidi(std::string_view bytes);

}  // namespace qel::test
