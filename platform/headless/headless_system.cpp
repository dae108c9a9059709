#include "platform/headless/headless_system.h"

#include <algorithm>
#include <limits>

#include "platform/backends.h"
#include "platform/shared/process_start.h"
#include "platform/shared/wall_clock.h"

namespace qel::platform {
namespace {

// Unpaced reads still move the virtual clock a little, so that waits in the key script and the
// time limit end even when nothing sounds: a million reads make a virtual second.
constexpr int64_t kUnpacedReadStep_ns = 1000;

}  // namespace

HeadlessSystem::HeadlessSystem(const Options& options)
    : Backend(options, kDefaultMaxSeconds),
      period_ns_(options.speed_max ? kUnpacedReadStep_ns : NsFromSeconds(1.0 / options.speed)) {
  // The first read may take place at once.
  last_read_ns_ = -period_ns_;
  next_event_ns_ = std::min(script().next_due_ns(), deadline_ns());
}

void HeadlessSystem::Play(std::span<const int16_t>, double duration_s) {
  now_ns_ += NsFromSeconds(duration_s);
}

double HeadlessSystem::NowSeconds() const { return double(now_ns_) * 1e-9; }

void HeadlessSystem::OnQuitRequest() {
  next_event_ns_ = std::numeric_limits<int64_t>::min();  // every read now comes to OnEvent
}

KeyText HeadlessSystem::OnEvent() {
  if (!quit_requested() && now_ns_ >= deadline_ns()) RequestQuit();
  if (quit_requested()) return kEscKey;
  KeyText key = script().Advance(now_ns_, screen());
  next_event_ns_ = std::min(script().next_due_ns(), deadline_ns());
  return key;
}

KeyText HeadlessSystem::WaitKey() {
  for (;;) {
    KeyText key = ReadKey();
    if (!key.empty()) return key;
    // Nobody is at the keyboard: time jumps to the next script item, and a wait with nothing
    // left to come would last for ever, so it ends the run.
    if (script().done()) {
      RequestQuit();
      return kEscKey;
    }
    now_ns_ = std::max(now_ns_, next_event_ns_);
  }
}

bool HeadlessSystem::RunTitleProgram(const std::string& path, std::string* error) {
  // The title program ends at once when told the run is headless.
  return RunProgramAndWait(path, {"QEL_TITLE_HEADLESS=1"}, nullptr, error);
}

std::unique_ptr<System> MakeHeadlessSystem(const Options& options) {
  return std::make_unique<HeadlessSystem>(options);
}

}  // namespace qel::platform
