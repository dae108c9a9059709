// What both backends share, between System and them: the options, the key script, the music
// player, the date and the time of day, the end of the run and the quit request. A backend adds
// only what differs: its clock, its keyboard, where the sound goes, and how the title program runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/command_line.h"
#include "platform/shared/script_runner.h"
#include "platform/sound/music_player.h"
#include "platform/system.h"

namespace qel::platform {

// The backend is the player's sound output: Play and NowSeconds are its own (virtual time
// headless, the audio device in the window).
class Backend : public System, protected SoundOutput {
 public:
  ~Backend() override;

  MusicPlayer& music() final { return player_; }
  double TimeOfDaySeconds() final;
  Date Today() final;
  // Once: the backend's own end of the sound, then the requested screenshot, text dump, sound
  // file and music log. False when any output of the run could not be written.
  bool Finish() final;

  bool quit_requested() const { return quit_; }

 protected:
  // default_max_seconds: the time limit when the options give none (nullopt: no limit).
  Backend(const Options& options, std::optional<double> default_max_seconds);

  const Options& options() const { return options_; }
  ScriptRunner& script() { return script_; }
  // When the run ends as Esc would end it, on the backend's clock; ScriptRunner::kNever for none.
  int64_t deadline_ns() const { return deadline_ns_; }

  // From now on every keyboard read delivers Esc.
  void RequestQuit();
  // Requests the quit when the time limit is reached or a quit signal came (SIGINT, SIGTERM,
  // SIGHUP); each backend calls it often enough for a signal to end the run promptly.
  void QuitWhenDue(int64_t now_ns);
  // An output the user asked for (a capture in the window) could not be written: the run's end
  // says so in its status.
  void NoteOutputFailed() { written_ = false; }

 private:
  // Nanoseconds since the start of the run on the backend's clock.
  virtual int64_t ElapsedNs() const = 0;
  // The backend's answer to a quit request, so its next read comes to Esc at once.
  virtual void OnQuitRequest() = 0;
  // What must happen to the sound before the run's files are written.
  virtual void FinishSound() {}

  const Options options_;
  const double start_seconds_;  // time of day at the start
  const int64_t deadline_ns_;
  ScriptRunner script_;
  MusicPlayer player_;
  bool quit_ = false;
  bool finished_ = false;
  bool written_ = true;  // every output so far
};

}  // namespace qel::platform
