#include "platform/headless/headless_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/backends.h"
#include "platform/headless/process_start.h"
#include "platform/headless/screen_files.h"
#include "platform/headless/wall_clock.h"

namespace qel::platform {
namespace {

// Nanoseconds for a count of seconds, kept far from overflow (a century is plenty).
int64_t ToNs(double seconds) {
  constexpr double kLimit_s = 100.0 * 365 * 86400;
  return int64_t(std::llround(std::clamp(seconds, 0.0, kLimit_s) * 1e9));
}

// Unpaced reads still move the virtual clock a little, so that waits in the key script and the
// time limit end even when nothing sounds: a million reads make a virtual second.
constexpr int64_t kUnpacedReadStep_ns = 1000;

}  // namespace

// Sound takes virtual time: the clock moves on by the sound's exact duration.
class HeadlessSystem::Sound final : public SoundOutput {
 public:
  explicit Sound(int64_t& now_ns) : now_ns_(now_ns) {}
  void Play(std::span<const int16_t>, double duration_s) override { now_ns_ += ToNs(duration_s); }
  double NowSeconds() const override { return double(now_ns_) * 1e-9; }

 private:
  int64_t& now_ns_;
};

HeadlessSystem::HeadlessSystem(const Options& options)
    : options_(options),
      period_ns_(options.speed_max ? kUnpacedReadStep_ns : ToNs(1.0 / options.speed)),
      deadline_ns_(ToNs(options.max_seconds.value_or(kDefaultMaxSeconds))),
      start_seconds_(options.clock_seconds ? *options.clock_seconds : RealTimeOfDaySeconds()),
      script_(options.script),
      sound_(std::make_unique<Sound>(now_ns_)),
      player_(std::make_unique<MusicPlayer>(*sound_,
                                            SoundRecording{options.wav, options.music_log})) {
  // The first read may take place at once.
  last_read_ns_ = -period_ns_;
  next_event_ns_ = std::min(script_.next_due_ns(), deadline_ns_);
  music_ = player_.get();
}

HeadlessSystem::~HeadlessSystem() = default;

SoundOutput& HeadlessSystem::sound_output() { return *sound_; }

void HeadlessSystem::RequestQuit() {
  quit_ = true;
  next_event_ns_ = std::numeric_limits<int64_t>::min();  // every read now comes to OnEvent
}

KeyText HeadlessSystem::OnEvent() {
  if (!quit_ && now_ns_ >= deadline_ns_) RequestQuit();
  if (quit_) return kEscKey;
  KeyText key = script_.Advance(now_ns_, screen_);
  next_event_ns_ = std::min(script_.next_due_ns(), deadline_ns_);
  return key;
}

KeyText HeadlessSystem::WaitKey() {
  for (;;) {
    KeyText key = ReadKey();
    if (!key.empty()) return key;
    // Nobody is at the keyboard: time jumps to the next script item, and a wait with nothing
    // left to come would last for ever, so it ends the run.
    if (script_.done()) {
      RequestQuit();
      return kEscKey;
    }
    now_ns_ = std::max(now_ns_, next_event_ns_);
  }
}

double HeadlessSystem::TimeOfDaySeconds() { return TimeOfDayAfter(start_seconds_, now_ns_); }

Date HeadlessSystem::Today() { return options_.date ? *options_.date : RealToday(); }

bool HeadlessSystem::RunTitleProgram(const std::string& path, std::string* error) {
  // The title program ends at once when told the run is headless.
  return RunProgramAndWait(path, {"QEL_TITLE_HEADLESS=1"}, nullptr, error);
}

void HeadlessSystem::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!options_.screenshot.empty()) WriteScreenshot(screen_.LastGraphics(), options_.screenshot);
  if (!options_.text_dump.empty()) WriteTextDump(screen_.LastGraphics(), options_.text_dump);
  player_->Finish();
}

std::unique_ptr<System> MakeHeadlessSystem(const Options& options) {
  return std::make_unique<HeadlessSystem>(options);
}

}  // namespace qel::platform
