/*
 * Keeps what a run needs whatever the backend: its start time, deadline, key script and music
 * player. Quitting is a request: QuitWhenDue or another caller sets the flag, and the derived
 * class reacts in OnQuitRequest. Finish then settles the sound and writes the files that were
 * asked for.
 */
#include "platform/shared/backend.h"

#include "platform/shared/quit_signals.h"
#include "platform/shared/screen_files.h"
#include "platform/shared/wall_clock.h"

namespace qel::platform {

Backend::Backend(const Options& options, std::optional<double> default_max_seconds)
    : options_(options),
      start_seconds_(options.clock_seconds ? *options.clock_seconds : RealTimeOfDaySeconds()),
      deadline_ns_(options.max_seconds    ? NsFromSeconds(*options.max_seconds)
                   : default_max_seconds ? NsFromSeconds(*default_max_seconds)
                                         : ScriptRunner::kNever),
      script_(options.script),
      player_(*this, SoundRecording{options.wav, options.music_log, options.midi}) {
  InstallQuitSignals();
}

Backend::~Backend() = default;

double Backend::TimeOfDaySeconds() { return TimeOfDayAfter(start_seconds_, ElapsedNs()); }

Date Backend::Today() { return options_.date ? *options_.date : RealToday(); }

void Backend::QuitWhenDue(int64_t now_ns) {
  // Testing quit_ first keeps a passed deadline from repeating the request at every call.
  if (!quit_ && (now_ns >= deadline_ns_ || QuitSignalNumber() != 0)) RequestQuit();
}

void Backend::RequestQuit() {
  quit_ = true;
  OnQuitRequest();
}

bool Backend::Finish() {
  // A second call writes nothing again and returns the first result.
  if (finished_) return written_;
  finished_ = true;
  FinishSound();
  bool ok = script_.all_written();
  if (!options_.screenshot.empty())
    ok = WriteScreenshot(screen().LastGraphics(), options_.screenshot) && ok;
  if (!options_.text_dump.empty())
    ok = WriteTextDump(screen().LastGraphics(), options_.text_dump) && ok;
  // The call stands before "&& ok", as above, so an earlier failure does not skip it.
  ok = player_.Finish() && ok;
  written_ = ok && written_;
  return written_;
}

}  // namespace qel::platform
