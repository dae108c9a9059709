/*
 * Plays music strings and single tones through a SoundOutput and gives the same sounds to whatever
 * records or listens: log, sound file, MIDI and callbacks. Play parses a string and applies its
 * commands to a MusicState that lasts from call to call; the resulting notes, like those from
 * Tone, go through Impl::Sound, which places them on a timeline counted in samples. timeline_end
 * ties these together, as a sound starts there or now, whichever is later. Finish completes the
 * files asked for in the constructor and tells whether all were written.
 */
#include "machine/sound/music_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "files/output_file.h"
#include "files/sound_file.h"
#include "machine/sound/music_log.h"
#include "machine/sound/music_state.h"
#include "machine/sound/music_string.h"
#include "machine/sound/synthesizer.h"
#include "midi/heard_midi.h"

namespace qel::io {

// The synthesizer's lengths are added to timeline positions as they are, so both must count
// samples at one rate.
static_assert(Synthesizer::kRate_hz == kSampleRate_hz);

namespace {
constexpr double kTicksPerSecond = 18.2;
}

struct MusicPlayer::Impl {
  explicit Impl(SoundOutput& out) : output(out) {}

  // Not owned: it must still be there for every sound and for Finish, which reads its clock.
  SoundOutput& output;
  std::optional<SoundTuning> tuning;
  MusicState state;
  Synthesizer synth;
  std::vector<int16_t> samples;
  MusicLog log;
  SoundFile sound_file;
  std::function<void(const std::string&)> listener;
  SoundListener sound_listener;
  NoteListener note_listener;
  NotePart part;
  bool wants_sound_file = false, wants_log = false;
  bool finished = false;
  bool written = true;  // every file asked for was written

  // The log's time is taken as the string arrives, before any of it plays.
  void Record(const std::string& text) {
    log.Write(output.NowSeconds(), text);
    if (listener) listener(text);
  }

  const NoteFrequencies& note_hz() const { return tuning ? tuning->note_hz : TwelveToneNotes(); }
  std::optional<TuningForm> midi_form() const {
    return tuning ? std::optional(tuning->midi_form) : std::nullopt;
  }

  int64_t NowSample() const { return std::llround(output.NowSeconds() * kSampleRate_hz); }
  // Where the next sound goes on the sound timeline: now, or after the sound before it if that
  // is still playing.
  int64_t NextSample() const { return std::max(NowSample(), timeline_end); }

  // Something takes the samples themselves; otherwise a sound only keeps its place and time.
  bool SamplesWanted() const {
    return output.TakesSamples() || sound_file.is_open() || sound_listener;
  }

  void Sound(const NoteEvent& note) {
    Synthesizer::Length length;
    if (SamplesWanted()) {
      length.sounding = synth.Render(note.freq_hz, note.sound_s, note.total_s, samples);
      length.total = int64_t(samples.size());
    } else {
      // Only the lengths are worked out. The buffer is shared by all sounds, so it is emptied lest
      // output.Play be given an earlier sound's samples.
      length = synth.Place(note.sound_s, note.total_s);
      samples.clear();
    }
    // With timeline_end at 1000, a clock at 400 gives onset 1000, and a clock at 1500 gives 1500
    // with a gap of 500. It must be read before timeline_end moves on.
    const int64_t onset = NextSample();
    timeline_end = onset + length.total;
    if (sound_file.is_open()) {
      sound_file.PadTo(onset);
      sound_file.Write(samples);
    }
    if (sound_listener) sound_listener(onset, samples);
    // An inaudible sound still takes its time on the timeline and in the output, but MIDI and the
    // note listener are not told of it.
    if (Synthesizer::Audible(note.freq_hz, length.sounding)) {
      for (std::optional<HeardMidi>* midi : {&heard, &capture})
        if (*midi) (*midi)->AddNote(onset, length.sounding, note.freq_hz);
      if (note_listener) note_listener(onset, length.sounding, length.total, note.freq_hz);
    }
    output.Play(samples, note.total_s);
  }

  // Dated at NextSample, where the following note would start, and not at the clock's time, which
  // may lie far behind the notes already queued.
  void TempoChanged() {
    for (std::optional<HeardMidi>* midi : {&heard, &capture})
      if (*midi) (*midi)->SetTempo(NextSample(), state.tempo);
  }

  int64_t timeline_end = 0;
  std::optional<HeardMidi> heard;    // --midi
  std::optional<HeardMidi> capture;  // the window's sound capture
  std::string midi_path;
};

namespace {

// Sounds left out are only reported; the result is false just when the file could not be written.
bool SaveMidi(const HeardMidi& midi, const std::string& path) {
  if (!WriteWholeFile(path, "MIDI file", midi.Bytes())) return false;
  if (midi.left_out() > 0)
    std::fprintf(stderr, "qel30g8: %d sounds outside MIDI's notes left out of %s\n",
                 midi.left_out(), path.c_str());
  return true;
}

}  // namespace

MusicPlayer::MusicPlayer(SoundOutput& output, const SoundRecording& recording,
                         std::optional<SoundTuning> tuning)
    : impl_(std::make_unique<Impl>(output)) {
  Impl& m = *impl_;
  // Comes before the MIDI recorder is made, since midi_form() reads it.
  m.tuning = std::move(tuning);
  // What was asked for is kept apart from what is open: MusicLog::Close returns false for a log
  // that is not open, and Finish must tell that from a log nobody wanted.
  m.wants_log = !recording.music_log_path.empty();
  m.wants_sound_file = !recording.wav_path.empty();
  if (m.wants_log) m.log.Open(recording.music_log_path);
  if (m.wants_sound_file) m.sound_file.Open(recording.wav_path, kSampleRate_hz);
  if (!recording.midi_path.empty()) {
    m.heard.emplace(0, m.state.tempo, kSampleRate_hz, m.midi_form());
    m.midi_path = recording.midi_path;
  }
}

// Files never finished are abandoned, without touching the output, which may already be gone.
MusicPlayer::~MusicPlayer() = default;

// A string that does not parse is refused whole: it is logged with " refused" after it, and
// neither the state nor the timeline changes.
bool MusicPlayer::Play(std::string_view music) {
  Impl& m = *impl_;
  const MusicParse parse = ParseMusicString(music);
  if (!parse.ok()) {
    m.Record(std::string(music) + " refused");
    return false;
  }
  m.Record(std::string(music));
  // One command at a time, so that a tempo change is placed between the notes around it.
  for (const MusicCommand& command : parse.commands) {
    const int tempo_before = m.state.tempo;
    for (const NoteEvent& note : ApplyMusic(m.state, {&command, 1}, m.note_hz())) m.Sound(note);
    if (m.state.tempo != tempo_before) m.TempoChanged();
  }
  return true;
}

void MusicPlayer::SetTuning(std::optional<SoundTuning> tuning) {
  Impl& m = *impl_;
  m.tuning = std::move(tuning);
  if (!m.tuning) return;
  for (std::optional<HeardMidi>* midi : {&m.heard, &m.capture})
    if (*midi) (*midi)->Tune(m.NextSample(), m.tuning->midi_form);
}

void MusicPlayer::Tone(double freq_hz, double ticks) {
  Impl& m = *impl_;
  m.Record(ToneLogText(freq_hz, ticks));
  // Cleared before the tone sounds, so that a note listener calling note_part() meanwhile does not
  // get the part set for earlier notes.
  m.part = {};
  // 9.1 ticks make 0.5 s; zero, negative, infinite or NaN ticks make a sound of no length.
  const double duration_s = std::isfinite(ticks) && ticks > 0 ? ticks / kTicksPerSecond : 0;
  m.Sound({std::isfinite(freq_hz) ? freq_hz : 0, duration_s, duration_s});
}

void MusicPlayer::SetListener(std::function<void(const std::string&)> listener) {
  impl_->listener = std::move(listener);
}

void MusicPlayer::SetSoundListener(SoundListener listener) {
  impl_->sound_listener = std::move(listener);
}

void MusicPlayer::SetNoteListener(NoteListener listener) {
  impl_->note_listener = std::move(listener);
}

void MusicPlayer::SetNotePart(NotePart part) { impl_->part = part; }

NotePart MusicPlayer::note_part() const { return impl_->part; }

int MusicPlayer::tempo() const { return impl_->state.tempo; }

int64_t MusicPlayer::NowSample() const { return impl_->NowSample(); }

// Begins after the sounds already placed, so none of them is in the capture. A capture still
// running is replaced.
void MusicPlayer::StartMidiCapture() {
  impl_->capture.emplace(impl_->NextSample(), impl_->state.tempo, kSampleRate_hz,
                         impl_->midi_form());
}

// The capture ends here even when saving fails; without one the result is false.
bool MusicPlayer::SaveMidiCapture(const std::string& path) {
  Impl& m = *impl_;
  if (!m.capture) return false;
  const bool saved = SaveMidi(*m.capture, path);
  m.capture.reset();
  return saved;
}

// Works once: later calls return the first result and touch no file.
bool MusicPlayer::Finish() {
  Impl& m = *impl_;
  if (m.finished) return m.written;
  m.finished = true;
  if (m.wants_sound_file) {
    // Carries the file on to the present, so a silence after the last sound is kept.
    m.sound_file.PadTo(m.NowSample());
    // Close stands before the && so that it runs even when an earlier file has failed; the same
    // order is kept below.
    m.written = m.sound_file.Close() && m.written;
  }
  if (m.wants_log) m.written = m.log.Close() && m.written;
  if (m.heard) m.written = SaveMidi(*m.heard, m.midi_path) && m.written;
  return m.written;
}

}  // namespace qel::io
