// The music-string player: parses the small music macro language the program uses, keeps its
// state (foreground mode, length, articulation, tempo) from string to string, and renders notes
// and tones through the synthesizer into a SoundOutput.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/sound/music_state.h"
#include "midi/tuned_pitch.h"

namespace qel::io {

inline constexpr int kSampleRate_hz = 44100;

// Where rendered samples go: the SDL queue, or the headless virtual timeline.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Samples in time order (16-bit mono at kSampleRate_hz) of a sound lasting exactly duration_s
  // (the sample count carries the rounding); none for an output that takes none and where nothing
  // else wanted them. Foreground: returns when at most a few milliseconds of them remain
  // unplayed; headless: advances the virtual clock by duration_s.
  virtual void Play(std::span<const int16_t> samples, double duration_s) = 0;
  // Whether the output does anything with the samples: one that only keeps time (headless) says
  // no, and the player then renders them only for a sound file or a sound listener.
  virtual bool TakesSamples() const = 0;
  // Seconds since the run started on the clock the music log uses.
  virtual double NowSeconds() const = 0;
};

// Everything that was played, for --wav, --music-log and --midi. Any may be absent.
struct SoundRecording {
  std::string wav_path;        // empty: no sound file
  std::string music_log_path;  // empty: no log
  std::string midi_path;       // empty: no MIDI file of what was heard
};

// A tuning the notes sound in: each note's frequency, and how the MIDI file of what was heard
// carries the pitches.
struct SoundTuning {
  NoteFrequencies note_hz{};
  TuningForm midi_form = kDefaultTuningForm;
};

// Which part of the music a note plays, for live out: the note player says it before each note;
// nothing the run records depends on it.
struct NotePart {
  int voice = 0;          // 0: the x voice (and the triple metre's one voice), 1: the y voice
  bool downbeat = false;  // the first note of its group of two (double metre) or three (triple)
};

class MusicPlayer {
 public:
  // Without a tuning the notes sound at NoteFrequency_hz and the MIDI files hold the nearest keys.
  MusicPlayer(SoundOutput& output, const SoundRecording& recording,
              std::optional<SoundTuning> tuning = std::nullopt);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // The notes played from now on sound in tuning (nullopt: as without one). The MIDI files of
  // what is heard carry the exact pitches from the first tuning on, to their end.
  void SetTuning(std::optional<SoundTuning> tuning);
  // Plays one music string ("MF L16 mn", "T =120", "n=46", "l24", ...). A value outside its range
  // refuses the whole string: nothing is played, nothing changes, and false is returned.
  bool Play(std::string_view music);
  // A plain tone of freq_hz for ticks clock ticks of 1/18.2 second.
  void Tone(double freq_hz, double ticks);
  // Called with every line of the music log, without its time ("n=46", "tone 1000 0.1",
  // "n=90 refused"); for tests.
  void SetListener(std::function<void(const std::string&)> listener);
  // Called with every rendered sound and the sample position the sound file puts it at (a video
  // of the run takes its sound from here).
  using SoundListener = std::function<void(int64_t onset_sample, std::span<const int16_t>)>;
  void SetSoundListener(SoundListener listener);
  // Called with every sound heard as a note (the ones the MIDI file of what was heard gets): where
  // it begins on the sound timeline, how long it sounds after articulation and how long it lasts
  // in all, in samples, and its frequency. Live MIDI out takes its notes from here.
  using NoteListener = std::function<void(int64_t onset_sample, int64_t sound_samples,
                                          int64_t total_samples, double freq_hz)>;
  void SetNoteListener(NoteListener listener);
  // The part the notes played from now on are; a tone is no part (NotePart{}).
  void SetNotePart(NotePart part);
  NotePart note_part() const;
  // The tempo now, in quarter notes per minute (the music strings' T).
  int tempo() const;
  // The sound timeline's position now: where the sound file ends if the run ended here.
  int64_t NowSample() const;
  // A MIDI file of what is played from now on, saved by SaveMidiCapture (the window's sound
  // capture keeps one beside its sound file).
  void StartMidiCapture();
  bool SaveMidiCapture(const std::string& path);
  // Writes the sound file, log and MIDI file; called once at the end of the run. False when one
  // of them could not be written (it has said why on standard error).
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qel::io
