/*
 * Turns parsed music commands into timed notes. The settings live in the MusicState the caller
 * passes in, so a length or tempo set by one string still holds for the next, and a note takes
 * whatever settings stand when its turn comes. Pitches come from a table of note frequencies,
 * either the twelve-tone one built here or one the caller supplies.
 */
#include "machine/sound/music_state.h"

#include <array>

namespace qel::io {
namespace {

// The top octave in whole hertz, C to B; lower octaves halve it.
constexpr std::array<double, 12> kTopOctave_hz{4186, 4435, 4699, 4978, 5274, 5588,
                                               5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kOctaves = 7;

}  // namespace

double NoteFrequency_hz(int note) {
  if (note < 1 || note > kMaxNote) return 0;
  const int octave = (note - 1) / 12;
  const int step = (note - 1) % 12;
  // Note 46 has octave 3 and step 9, so 7040 is divided by 1 << 3, giving 880 Hz; the top octave
  // is divided by 1.
  return kTopOctave_hz[step] / static_cast<double>(1 << (kOctaves - 1 - octave));
}

const NoteFrequencies& TwelveToneNotes() {
  static const NoteFrequencies notes = [] {
    NoteFrequencies hz{};
    for (int note = 0; note <= kMaxNote; ++note) hz[size_t(note)] = NoteFrequency_hz(note);
    return hz;
  }();
  return notes;
}

double NoteDuration_s(int tempo, int length) {
  // 240 is four quarter notes of 60 seconds: tempo 120 and length 4 give 240 / 480 = 0.5 s.
  return 240.0 / (static_cast<double>(tempo) * static_cast<double>(length));
}

double SoundFraction(Articulation articulation) {
  switch (articulation) {
    case Articulation::kNormal:
      return 7.0 / 8.0;
    case Articulation::kStaccato:
      return 3.0 / 4.0;
    case Articulation::kLegato:
      return 1.0;
  }
  return 1.0;
}

std::vector<NoteEvent> ApplyMusic(MusicState& state, std::span<const MusicCommand> commands,
                                  const NoteFrequencies& note_hz) {
  using Kind = MusicCommand::Kind;
  std::vector<NoteEvent> notes;
  for (const MusicCommand& c : commands) {
    switch (c.kind) {
      case Kind::kForeground:
        state.foreground = true;
        break;
      case Kind::kBackground:
        state.foreground = false;
        break;
      case Kind::kArticulation:
        state.articulation = c.articulation;
        break;
      case Kind::kLength:
        state.length = c.value;
        break;
      case Kind::kTempo:
        state.tempo = c.value;
        break;
      case Kind::kNote: {
        const double total_s = NoteDuration_s(state.tempo, state.length);
        if (c.value == 0) {
          notes.push_back({0, 0, total_s});
        } else {
          // The value indexes the table directly, which relies on the parser having held it to
          // 0..84.
          notes.push_back(
              {note_hz[size_t(c.value)], total_s * SoundFraction(state.articulation), total_s});
        }
        break;
      }
    }
  }
  return notes;
}

}  // namespace qel::io
