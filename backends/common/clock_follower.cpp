#include "backends/common/clock_follower.h"

#include <algorithm>
#include <cmath>

#include "backends/common/followed_tempo.h"

namespace qel::io {

namespace {

constexpr double kNsAMinute = 60e9;
// The grid is told only this near the last pulse: far beyond it no leader's tempo holds.
constexpr int64_t kGridHorizon_ns = 60'000'000'000;

// The gap from an earlier time to a later one, which may not fit a signed difference.
uint64_t Gap(int64_t earlier, int64_t later) {
  return static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier);
}

// The smallest multiple of step at or above value (step > 0; value may be negative).
int64_t RoundUpTo(int64_t value, int64_t step) {
  const int64_t rest = ((value % step) + step) % step;
  return rest == 0 ? value : value + (step - rest);
}

}  // namespace

void ClockFollower::Pulse(int64_t time_ns) {
  if (last_pulse_ns_ && time_ns <= *last_pulse_ns_) {
    // A burst at one instant or time gone back: no tempo in that, so measure afresh from here
    // and keep the last measure meanwhile.
    ForgetWindow();
  } else if (PulsesStopped(time_ns)) {
    PulsesGone();
  }
  last_pulse_ns_ = time_ns;
  window_ns_[window_next_] = time_ns;
  window_next_ = (window_next_ + 1) % kWindow;
  window_size_ = std::min(window_size_ + 1, kWindow);

  anchor_ns_ = time_ns;
  if (rolling_) {
    anchor_pulse_ = next_pulse_++;
    pulse_since_move_ = true;
  } else {
    anchor_pulse_ = next_pulse_ - 1;
  }
  if (window_size_ == kWindow) Measure();
}

// A least-squares line through the window's times against their pulse numbers: its slope is the
// pulse, and where it passes the last pulse is when that pulse was due.
void ClockFollower::Measure() {
  constexpr double kMeanPulse = (kWindow - 1) / 2.0;
  constexpr double kPulseSpread = kWindow * (kWindow * kWindow - 1) / 12.0;  // sum of (x - mean)^2
  const int64_t first_ns = window_ns_[window_next_];  // the oldest, the window being full
  double sum_ns = 0, sum_weighted_ns = 0;
  for (int i = 0; i < kWindow; ++i) {
    const auto since_first_ns =
        static_cast<double>(window_ns_[(window_next_ + i) % kWindow] - first_ns);
    sum_ns += since_first_ns;
    sum_weighted_ns += (i - kMeanPulse) * since_first_ns;
  }
  const double pulse_ns = sum_weighted_ns / kPulseSpread;
  if (!(pulse_ns > 0)) return;  // cannot be with rising times; kept from dividing by it anyway
  pulse_ns_ = pulse_ns;
  leader_bpm_ = kNsAMinute / (kPulsesABeat * pulse_ns);
  const double last_due_ns = sum_ns / kWindow + pulse_ns * (kWindow - 1 - kMeanPulse);
  anchor_ns_ = first_ns + std::llround(last_due_ns);
}

void ClockFollower::MoveSong(int64_t next_pulse) {
  next_pulse_ = next_pulse;
  anchor_pulse_ = next_pulse - 1;  // the last pulse heard stands just before the song's place
  pulse_since_move_ = false;
}

void ClockFollower::Start() {
  MoveSong(0);
  rolling_ = true;
}

void ClockFollower::Continue() {
  MoveSong(next_pulse_);
  rolling_ = true;
}

void ClockFollower::Stop() { rolling_ = false; }

void ClockFollower::SongPosition(int sixteenths) {
  MoveSong(int64_t{std::clamp(sixteenths, 0, kMaxSongPosition)} * kPulsesASixteenth);
}

std::optional<FollowedTempo> ClockFollower::Tempo() const {
  if (!leader_bpm_) return std::nullopt;
  return FollowedTempoFor(*leader_bpm_);
}

int64_t ClockFollower::SongPositionSixteenths() const {
  return (pulse_since_move_ ? anchor_pulse_ : next_pulse_) / kPulsesASixteenth;
}

std::optional<int64_t> ClockFollower::NextGridNs(int64_t time_ns, int grid_pulses) const {
  if (!rolling_ || !leader_bpm_ || grid_pulses < 1) return std::nullopt;
  const uint64_t distance_ns =
      time_ns >= anchor_ns_ ? Gap(anchor_ns_, time_ns) : Gap(time_ns, anchor_ns_);
  if (distance_ns > static_cast<uint64_t>(kGridHorizon_ns)) return std::nullopt;
  const int64_t from_anchor_ns = time_ns - anchor_ns_;
  const auto pulses_ahead =
      static_cast<int64_t>(std::ceil(static_cast<double>(from_anchor_ns) / pulse_ns_));
  const int64_t grid_pulse = RoundUpTo(anchor_pulse_ + pulses_ahead, grid_pulses);
  const int64_t grid_ns =
      anchor_ns_ + std::llround(static_cast<double>(grid_pulse - anchor_pulse_) * pulse_ns_);
  return std::max(grid_ns, time_ns);
}

bool ClockFollower::PulsesStopped(int64_t now_ns) const {
  return last_pulse_ns_ && now_ns > *last_pulse_ns_ &&
         Gap(*last_pulse_ns_, now_ns) > static_cast<uint64_t>(kPulsesStopAfter_ns);
}

void ClockFollower::PulsesGone() {
  ForgetWindow();
  leader_bpm_.reset();
  if (following_) {
    following_ = false;
    stopped_unsaid_ = true;
  }
}

FollowNews ClockFollower::TakeNews(int64_t now_ns) {
  if (PulsesStopped(now_ns)) PulsesGone();
  if (stopped_unsaid_) {
    stopped_unsaid_ = false;
    return FollowNews::kStopped;
  }
  const std::optional<FollowedTempo> tempo = Tempo();
  if (!tempo || (following_ && said_clamped_ == tempo->clamped)) return FollowNews::kNone;
  following_ = true;
  said_clamped_ = tempo->clamped;
  return FollowNews::kFollowing;
}

}  // namespace qel::io
