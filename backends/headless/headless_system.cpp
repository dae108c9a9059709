#include "backends/headless/headless_system.h"

#include <time.h>

#include <algorithm>
#include <limits>

#include "backends/common/backends.h"
#include "backends/common/process_start.h"
#include "backends/common/quit_signals.h"
#include "backends/common/wall_clock.h"

namespace qel::io {
namespace {

// How often, in virtual time, reads look for a quit signal: often in real time, as virtual time
// runs fast.
constexpr int64_t kSignalCheck_ns = 10'000'000;
// How often a leader followed is looked at, and how long a read held to real time sleeps at most
// with MIDI or OSC in: what comes in takes effect within this.
constexpr int64_t kMidiPoll_ns = 1'000'000;

// A run this long, a replay or one rendering a video shows its progress on a terminal.
constexpr double kLongRun_s = 60;

}  // namespace

HeadlessSystem::HeadlessSystem(const Options& options, std::optional<SessionJournal> replay,
                               LiveLinks live)
    : Backend(options, std::move(replay), kDefaultMaxSeconds, std::move(live)),
      clock_(options),
      real_time_(live_out() != nullptr || osc_out() != nullptr || live_in()),
      start_steady_ns_(SteadyNowNs() + kAhead_ns),
      progress_(false, false) {
  if (!options.video.empty() && video_.Open(options.video, options.video_scale)) {
    music().SetSoundListener([this](int64_t onset_sample, std::span<const int16_t> samples) {
      video_.Sound(onset_sample, samples);
    });
  }
  // A video that could not be begun is no reason for a progress line.
  progress_ = ProgressLine(ProgressWanted(), options.progress);
  next_event_ns_ = std::min(NextEventNs(), kSignalCheck_ns);
}

// The next moment something falls due; reads come to OnEvent at it or at the next signal check.
int64_t HeadlessSystem::NextEventNs() {
  int64_t next = std::min(script().next_due_ns(), deadline_ns());
  if (video_.is_open()) next = std::min(next, video_.next_frame_ns());
  if (live_in()) next = std::min(next, clock_.now_ns() + kMidiPoll_ns);
  return std::min(next, progress_.next_check_ns());
}

void HeadlessSystem::PlaySound(std::span<const int16_t>, double duration_s) {
  clock_.Advance(NsFromSeconds(duration_s));
  if (real_time_) HoldToRealTime(false);
}

void HeadlessSystem::HoldToRealTime(bool at_read) {
  // A quit signal is seen within this, and MIDI coming in within its own: a read held goes on at
  // once to take it.
  const int64_t sleep_step_ns = live_in() ? kMidiPoll_ns : 5'000'000;
  for (;;) {
    const int64_t ahead_ns = start_steady_ns_ + clock_.now_ns() - SteadyNowNs();
    if (ahead_ns <= kAhead_ns || QuitSignalNumber() != 0) return;
    if (live_pending()) {
      if (at_read) return;
      PollMidi();  // a leader's Stop is seen as it comes, not only at the next read
    }
    const timespec pause{0, long(std::min(ahead_ns - kAhead_ns, sleep_step_ns))};
    nanosleep(&pause, nullptr);
  }
}

int64_t HeadlessSystem::HeardAtNs(int64_t onset_sample) const {
  return start_steady_ns_ + onset_sample * 1'000'000'000 / kSampleRate_hz;
}

double HeadlessSystem::NowSeconds() const { return double(now_ns()) * 1e-9; }

void HeadlessSystem::OnQuitRequest() {
  next_event_ns_ = std::numeric_limits<int64_t>::min();  // every read now comes to OnEvent
}

bool HeadlessSystem::ProgressWanted() const {
  return video_.is_open() || replaying() || options().max_seconds.value_or(0) > kLongRun_s;
}

KeyText HeadlessSystem::OnEvent() {
  const int64_t now_ns = clock_.now_ns();
  video_.TakeFrames(now_ns, screen());
  // A video that failed on the way stops the line shown for it.
  if (!ProgressWanted()) progress_.End(Share(), true);
  if (now_ns >= progress_.next_check_ns()) progress_.Update(now_ns, Share());
  QuitWhenDue(now_ns);
  if (quit_requested()) return {};
  KeyText key = script().Advance(now_ns, screen());
  if (key.empty()) key = LiveKey();
  next_event_ns_ = std::min(NextEventNs(), now_ns + kSignalCheck_ns);
  return key;
}

double HeadlessSystem::Share() const {
  if (replaying()) return ReplayShare();
  return deadline_ns() > 0 ? double(clock_.now_ns()) / double(deadline_ns()) : 1;
}

void HeadlessSystem::FinishCaptures() {
  // A video that failed on the way has said why; the run's status tells it too.
  const bool video_failed =
      !options().video.empty() && !video_.Close(clock_.now_ns(), music().NowSample(), screen());
  if (video_failed) NoteOutputFailed();
  progress_.End(Share(), video_failed);
}

KeyText HeadlessSystem::WaitKey() {
  BeginWait();                     // the whole wait is one read
  clock_.Advance(ReplayWaitNs());  // a replay waits as long as the session did
  for (;;) {
    clock_.Read();
    if (real_time_) HoldToRealTime(true);
    KeyText key = clock_.now_ns() >= next_event_ns_ || live_pending() ? OnEvent() : KeyText{};
    if (!key.empty() || quit_requested() || replaying()) return Delivered(key, true);
    // Nobody is at the keyboard: time jumps to the next script item, and a wait with nothing
    // left to come would last for ever, so it ends the run; MIDI or OSC in may still bring a key.
    if (script().done() && !live_in()) {
      RequestQuit();
      return Delivered({}, true);
    }
    clock_.AdvanceTo(NextEventNs());
  }
}

bool HeadlessSystem::RunTitleProgram(const std::string& path, std::string* error) {
  // The title program ends at once when told the run is headless.
  return RunProgramAndWait(path, {"QEL_TITLE_HEADLESS=1"}, nullptr, error);
}

std::unique_ptr<System> MakeHeadlessSystem(const Options& options,
                                           std::optional<SessionJournal> replay, LiveLinks live) {
  return std::make_unique<HeadlessSystem>(options, std::move(replay), std::move(live));
}

}  // namespace qel::io
