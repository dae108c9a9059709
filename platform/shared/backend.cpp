#include "platform/shared/backend.h"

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
      player_(*this, SoundRecording{options.wav, options.music_log, options.midi}) {}

Backend::~Backend() = default;

double Backend::TimeOfDaySeconds() { return TimeOfDayAfter(start_seconds_, ElapsedNs()); }

Date Backend::Today() { return options_.date ? *options_.date : RealToday(); }

void Backend::RequestQuit() {
  quit_ = true;
  OnQuitRequest();
}

void Backend::Finish() {
  if (finished_) return;
  finished_ = true;
  FinishSound();
  if (!options_.screenshot.empty()) WriteScreenshot(screen().LastGraphics(), options_.screenshot);
  if (!options_.text_dump.empty()) WriteTextDump(screen().LastGraphics(), options_.text_dump);
  player_.Finish();
}

}  // namespace qel::platform
