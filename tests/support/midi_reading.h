// Reading a Standard MIDI File back in tests: its notes and tempo changes in seconds, through the
// file's own tempo map, as a player of the file would hear them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// What a receiver makes of the messages that tune its notes: the pitch bend of each channel over
// its range (RPN 0; two semitones until set) and the MIDI Tuning Standard real-time single-note
// changes of keys.
class PitchTracker {
 public:
  PitchTracker();
  // A whole message, its status first (F0 .. F7 for a system exclusive one).
  void Take(std::span<const uint8_t> message);
  // What a note on of key on channel sounds now.
  double KeyHz(int channel, int key) const;
  const std::vector<int>& bend_ranges() const { return bend_ranges_; }

 private:
  std::array<double, 128> key_hz_{};
  std::array<int, 16> bend_{}, range_{}, rpn_{};
  std::vector<int> bend_ranges_;  // each RPN 0 set (semitones), in order
};

// nullopt when the bytes are not a well-formed file (every chunk whole, every track ended).
std::optional<MidiContent> ReadMidi(std::string_view bytes);

}  // namespace qel::test
