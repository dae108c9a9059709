/*
 * Turns music strings and single tones into samples for the sound output, and records them in a
 * log and a sound file when paths were given. Play parses a string, applies it to the state kept
 * from one string to the next, and sends the notes through Sound; Tone builds its one note itself.
 * Finish asks the output for the time, so it must run while the output still exists.
 */
#include "platform/sound/music_player.h"

#include <cmath>
#include <vector>

#include "platform/sound/music_log.h"
#include "platform/sound/music_state.h"
#include "platform/sound/music_string.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/synthesizer.h"

namespace qel::platform {

static_assert(Synthesizer::kRate_hz == kSampleRate_hz);

namespace {
constexpr double kTicksPerSecond = 18.2;
}

struct MusicPlayer::Impl {
  explicit Impl(SoundOutput& out) : output(out) {}

  SoundOutput& output;
  MusicState state;
  Synthesizer synth;
  std::vector<int16_t> samples;
  MusicLog log;
  SoundFile sound_file;
  std::function<void(const std::string&)> listener;
  bool finished = false;

  // The log's time is taken as the string arrives, before any of it plays.
  void Record(const std::string& text) {
    log.Write(output.NowSeconds(), text);
    if (listener) listener(text);
  }

  int64_t NowSample() const { return std::llround(output.NowSeconds() * kSampleRate_hz); }

  void Sound(const NoteEvent& note) {
    synth.Render(note.freq_hz, note.sound_s, note.total_s, samples);
    if (sound_file.is_open()) {
      // Silence first fills the file up to the clock, so pauses keep their length: with 44100
      // samples written and the clock at 1.5 s, 22050 zeros are added. If the file is already
      // ahead of the clock, the note follows directly.
      sound_file.PadTo(NowSample());
      sound_file.Write(samples);
    }
    output.Play(samples, note.total_s);
  }
};

MusicPlayer::MusicPlayer(SoundOutput& output, const SoundRecording& recording)
    : impl_(std::make_unique<Impl>(output)) {
  if (!recording.music_log_path.empty()) impl_->log.Open(recording.music_log_path);
  if (!recording.wav_path.empty()) impl_->sound_file.Open(recording.wav_path, kSampleRate_hz);
}

// Files are closed without touching the output, which may already be gone.
MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::Play(std::string_view music) {
  Impl& m = *impl_;
  const MusicParse parse = ParseMusicString(music);
  // The whole string is parsed before the state is touched, so a refused string plays nothing and
  // changes nothing for the next one.
  if (!parse.ok()) {
    m.Record(std::string(music) + " refused");
    return false;
  }
  m.Record(std::string(music));
  for (const NoteEvent& note : ApplyMusic(m.state, parse.commands)) m.Sound(note);
  return true;
}

void MusicPlayer::Tone(double freq_hz, double ticks) {
  Impl& m = *impl_;
  m.Record(ToneLogText(freq_hz, ticks));
  // 9.1 ticks last 0.5 s. Zero, negative or non-finite ticks give length 0, but the tone is still
  // logged as it was given.
  const double duration_s = std::isfinite(ticks) && ticks > 0 ? ticks / kTicksPerSecond : 0;
  m.Sound({std::isfinite(freq_hz) ? freq_hz : 0, duration_s, duration_s});
}

void MusicPlayer::SetListener(std::function<void(const std::string&)> listener) {
  impl_->listener = std::move(listener);
}

void MusicPlayer::Finish() {
  Impl& m = *impl_;
  if (m.finished) return;
  m.finished = true;
  if (m.sound_file.is_open()) {
    m.sound_file.PadTo(m.NowSample());
    m.sound_file.Close();
  }
  m.log.Close();
}

}  // namespace qel::platform
