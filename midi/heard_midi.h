// What the music-string player played, as a Standard MIDI File: every note at its place on the
// sound timeline, for as long as it sounded, at the MIDI note nearest to the frequency heard, with
// the tempo changes where they happened. Format 1: a tempo track and one track of notes, on a
// General MIDI square lead. Tuned, each note carries its exact pitch: a pitch bend on channels in
// rotation (each set up with its bend range at the start), or a tuning change before it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "midi/midi_bytes.h"
#include "midi/tuned_pitch.h"

namespace qel::io {

// The MIDI note (0..127) nearest to freq_hz; nullopt outside MIDI's range or for no frequency.
std::optional<int> NearestMidiNote(double freq_hz);

class HeardMidi {
 public:
  // Fine enough that an onset lands within a sample of its time at tempo 44 and above, and every
  // note length from 1 to 64 is a whole number of ticks.
  static constexpr int kTicksPerQuarter = 30720;
  static constexpr uint8_t kSquareLead = 80;  // General MIDI "Lead 1 (square)", counted from 0
  static constexpr uint8_t kVelocity = 100;

  // Sample positions are on the player's timeline, sample_rate_hz a second; the file starts at
  // start_sample. tuned: the notes' exact pitches in that form (none: the nearest notes alone).
  HeardMidi(int64_t start_sample, int tempo, int sample_rate_hz,
            std::optional<TuningForm> tuned = std::nullopt);

  void SetTempo(int64_t sample, int tempo);
  // From sample on the notes carry their exact pitches in form, the channels set up for it there;
  // a file tuned already stays as it is.
  void Tune(int64_t sample, TuningForm form);
  // A sound heard from onset_sample for sound_samples. Frequencies outside MIDI's notes are left
  // out and counted.
  void AddNote(int64_t onset_sample, int64_t sound_samples, double freq_hz);

  MidiBytes Bytes() const;
  int notes() const { return int(notes_.size()); }
  int left_out() const { return left_out_; }

 private:
  struct TempoChange {
    int64_t sample;  // from the start
    int tempo;       // quarter notes per minute
  };
  struct Note {
    int64_t on_sample, off_sample;  // from the start
    TunedPitch pitch;
    bool tuned;  // carries its exact pitch
  };

  int64_t start_sample_;
  int sample_rate_hz_;
  std::optional<TuningForm> tuned_;
  int64_t tuned_from_sample_ = 0;  // from the start
  std::vector<TempoChange> tempos_;
  std::vector<Note> notes_;
  int left_out_ = 0;
};

}  // namespace qel::io
