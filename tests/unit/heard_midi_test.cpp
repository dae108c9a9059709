// The MIDI file of what was heard: nearest notes, and every event where it was heard through the
// file's own tempo map.
#include "midi/heard_midi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "machine/sound/music_player.h"
#include "machine/sound/music_state.h"
#include "tests/support/midi_reading.h"

namespace qel::io {
namespace {

using test::MidiContent;
using test::ReadMidi;

MidiContent Read(const HeardMidi& midi) {
  const MidiBytes bytes = midi.Bytes();
  const std::optional<MidiContent> content =
      ReadMidi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(content) << "not a well-formed MIDI file";
  return content.value_or(MidiContent{});
}

double Seconds(int64_t sample) { return double(sample) / kSampleRate_hz; }

TEST(NearestMidiNote, FrequenciesToNotes) {
  struct Case {
    double freq_hz;
    std::optional<int> key;
  };
  const Case cases[] = {
      {440, 69},
      {8.1758, 0},
      {7.95, 0},
      {7.9, std::nullopt},
      {12543.85, 127},
      {12900, 127},
      {12950, std::nullopt},
      {15000, std::nullopt},
      {0, std::nullopt},
      {-440, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {452, 69},
      {453.5, 70},  // a quarter tone sharp of A, either side of the middle
  };
  for (const Case& c : cases) EXPECT_EQ(NearestMidiNote(c.freq_hz), c.key) << c.freq_hz << " Hz";
  // The player's note numbers are the seven octaves from the C two below middle C.
  for (int note = 1; note <= kMaxNote; ++note)
    EXPECT_EQ(NearestMidiNote(NoteFrequency_hz(note)), std::optional<int>(note + 35))
        << "note " << note;
}

TEST(HeardMidi, NotesLandWithinHalfATickOfTheirSamplesAcrossTempoChanges) {
  // Tempo changes at odd places, between and at onsets; notes at arbitrary sample positions.
  HeardMidi midi(1000, 120, kSampleRate_hz);
  struct Step {
    int tempo;  // 0: none
    int64_t sample, length;
    double freq_hz;
  };
  const Step steps[] = {
      {0, 1000, 4823, 440},     {0, 5823, 6000, 466.16}, {250, 12000, 0, 0},
      {0, 12001, 3000, 523.25}, {40, 15001, 0, 0},       {0, 15013, 9000, 261.63},
      {0, 30000, 7, 330},       {73, 40000, 0, 0},       {0, 44100 * 30 + 17, 1234, 98},
      {40, 44100 * 31, 0, 0},   {250, 44100 * 31, 0, 0}, {0, 44100 * 31, 88, 7040},
  };
  int tempo = 120;
  std::vector<std::pair<const Step*, int>> notes;  // with the tempo they sound at
  for (const Step& s : steps) {
    if (s.tempo) {
      midi.SetTempo(s.sample, s.tempo);
      tempo = s.tempo;
    } else {
      midi.AddNote(s.sample, s.length, s.freq_hz);
      notes.push_back({&s, tempo});
    }
  }
  const MidiContent content = Read(midi);
  EXPECT_EQ(content.format, 1);
  EXPECT_EQ(content.tracks, 2);
  EXPECT_EQ(content.division, HeardMidi::kTicksPerQuarter);
  EXPECT_EQ(content.programs, std::vector<int>{HeardMidi::kSquareLead});
  ASSERT_EQ(content.notes.size(), notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const auto& [s, at_tempo] = notes[i];
    const double half_tick_s = 0.5 * 60.0 / (at_tempo * HeardMidi::kTicksPerQuarter) + 1e-9;
    SCOPED_TRACE("note at sample " + std::to_string(s->sample));
    EXPECT_NEAR(content.notes[i].on_s, Seconds(s->sample - 1000), half_tick_s);
    // The shortest sound still lasts a tick.
    EXPECT_NEAR(content.notes[i].off_s, Seconds(s->sample - 1000 + s->length),
                std::max(half_tick_s, 60.0 / (at_tempo * HeardMidi::kTicksPerQuarter)));
    EXPECT_GT(content.notes[i].off_s, content.notes[i].on_s);
    EXPECT_EQ(content.notes[i].key, *NearestMidiNote(s->freq_hz));
    EXPECT_EQ(content.notes[i].velocity, HeardMidi::kVelocity);
  }
  // Two changes at one moment leave the last; a change to the same tempo is none.
  ASSERT_FALSE(content.tempos.empty());
  EXPECT_EQ(content.tempos.front().us_per_quarter, 500000u);
  EXPECT_EQ(content.tempos.back().us_per_quarter, 240000u);
}

TEST(HeardMidi, RepeatedKeysBackToBackAndLongPausesKeepTheirTimes) {
  HeardMidi midi(0, 120, kSampleRate_hz);
  // Legato: each note ends at the sample where the next (same key) begins.
  for (int i = 0; i < 4; ++i) midi.AddNote(i * 5512, 5512, 440);
  // Over an hour and a half of silence: more than one delta can carry.
  const int64_t late = int64_t(kSampleRate_hz) * 5400;
  midi.AddNote(late, 4410, 880);
  const MidiContent content = Read(midi);
  ASSERT_EQ(content.notes.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(content.notes[i].on_s, Seconds(i * 5512), 2e-5) << i;
    EXPECT_NEAR(content.notes[i].off_s, Seconds((i + 1) * 5512), 2e-5) << i;
  }
  EXPECT_NEAR(content.notes[4].on_s, 5400.0, 2e-5);
  EXPECT_NEAR(content.notes[4].off_s, 5400.1, 2e-5);
}

TEST(HeardMidi, SoundsOutsideMidiAreCountedAndEarlierOnesLeftOut) {
  HeardMidi midi(44100, 120, kSampleRate_hz);
  midi.AddNote(0, 1000, 440);        // before the file began
  midi.AddNote(44100, 1000, 15000);  // above MIDI's range
  midi.AddNote(45100, 1000, 13000);
  midi.AddNote(46100, 1000, 12000);
  EXPECT_EQ(midi.left_out(), 2);
  EXPECT_EQ(midi.notes(), 1);
  const MidiContent content = Read(midi);
  ASSERT_EQ(content.notes.size(), 1u);
  EXPECT_NEAR(content.notes[0].on_s, Seconds(2000), 2e-5);
}

// Tuned from a point on (a tuning chosen as the run goes): the notes before it keep their nearest
// keys on the first channel, unbent; from it on each channel is set up for bends and every note
// carries its exact pitch, a note untuned again too.
TEST(HeardMidi, ATuningFromAPointOnBendsTheNotesFromThereOn) {
  HeardMidi midi(0, 120, kSampleRate_hz);
  midi.AddNote(0, 1000, 450);
  midi.Tune(44100, TuningForm::kPitchBend);
  midi.Tune(88200, TuningForm::kTuningMessage);  // tuned already: stays as it is
  midi.AddNote(44100, 1000, 450);
  midi.AddNote(45100, 1000, 455);
  const MidiContent content = Read(midi);
  ASSERT_EQ(content.notes.size(), 3u);
  EXPECT_EQ(content.notes[0].channel, 0);
  EXPECT_NEAR(content.notes[0].heard_hz, 440, 1e-6) << "bent before the tuning";
  EXPECT_NEAR(content.notes[1].heard_hz, 450, 0.01);
  EXPECT_NEAR(content.notes[2].heard_hz, 455, 0.01);
  EXPECT_NE(content.notes[1].channel, content.notes[2].channel) << "two notes share a bend";
  EXPECT_EQ(content.bend_ranges, std::vector<int>(BendChannels::kCount, 2));
  EXPECT_EQ(content.programs.size(), size_t(BendChannels::kCount));
}

}  // namespace
}  // namespace qel::io
