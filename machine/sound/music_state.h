// What the music commands mean: the player's state that carries from string to string, the
// pitch of each note number and how long a note lasts.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "machine/sound/music_string.h"

namespace qel::io {

struct MusicState {
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // 4 a quarter note, 16 a sixteenth
  Articulation articulation = Articulation::kNormal;
  bool foreground = true;
  bool operator==(const MusicState&) const = default;
};

// One note or rest as it is to be heard: freq_hz for sound_s seconds, then silence up to total_s.
struct NoteEvent {
  double freq_hz = 0;  // 0: a rest
  double sound_s = 0;
  double total_s = 0;
  bool operator==(const NoteEvent&) const = default;
};

// Note 1..84: twelve-tone steps over seven octaves from the lowest C; 0 (a rest) gives 0.
double NoteFrequency_hz(int note);
// The frequency of each note number, [0] the rest's 0; a note of 0 Hz is silent.
using NoteFrequencies = std::array<double, kMaxNote + 1>;
// NoteFrequency_hz's, the notes as they sound without a tuning.
const NoteFrequencies& TwelveToneNotes();
// A note of length 1/length at tempo quarter notes per minute.
double NoteDuration_s(int tempo, int length);
// The part of a note's length that sounds.
double SoundFraction(Articulation articulation);

// Applies accepted commands in order, returning the notes they play at the frequencies given.
std::vector<NoteEvent> ApplyMusic(MusicState& state, std::span<const MusicCommand> commands,
                                  const NoteFrequencies& note_hz = TwelveToneNotes());

}  // namespace qel::io
