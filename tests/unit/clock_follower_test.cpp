// Following a leader's MIDI clock: the tempo measured from pulses (steady, stepped, jittered,
// out of range), the transport and song position, the leader's beat grid, pulses that stop and
// come back, and clocks that misbehave.
#include "backends/common/clock_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "machine/sound/music_string.h"

namespace qel::io {
namespace {

constexpr int64_t kSecond_ns = 1'000'000'000;
constexpr int64_t kStart_ns = 5 * kSecond_ns;

double PulseNs(double bpm) { return 60e9 / (ClockFollower::kPulsesABeat * bpm); }

// Pulses at a tempo from a time on, each moved by jitter_ns(pulse) when given; returns when the
// next would be due.
template <typename Jitter>
int64_t FeedPulses(ClockFollower& follower, double bpm, int count, int64_t from_ns,
                   Jitter jitter_ns) {
  for (int i = 0; i < count; ++i) {
    follower.Pulse(from_ns + std::llround(i * PulseNs(bpm)) + jitter_ns(i));
  }
  return from_ns + std::llround(count * PulseNs(bpm));
}

int64_t FeedPulses(ClockFollower& follower, double bpm, int count, int64_t from_ns = kStart_ns) {
  return FeedPulses(follower, bpm, count, from_ns, [](int) { return int64_t{0}; });
}

struct SteadyRow {
  double leader_bpm;
  std::optional<double> bpm;  // none: never followed
  bool clamped;
};

TEST(ClockFollower, SteadyTemposAreMeasuredAndClampedToTheProgramsRange) {
  const std::vector<SteadyRow> rows = {
      {60, 60, false},
      {120, 120, false},
      {150, 150, false},
      {250, 250, false},
      {40, 40, false},
      {3, 40, true},
      {1000, 250, true},
      {250.4, 250, false},
      {250.6, 250, true},
      // Pulses 2.5 s apart are gaps longer than the second that means the leader is gone.
      {1, std::nullopt, false},
  };
  for (const SteadyRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "leader at " << row.leader_bpm);
    ClockFollower follower;
    FeedPulses(follower, row.leader_bpm, ClockFollower::kPulsesABeat);
    EXPECT_FALSE(follower.Tempo()) << "a tempo before a whole beat of pulses";
    FeedPulses(follower, row.leader_bpm, 3 * ClockFollower::kPulsesABeat);
    const std::optional<FollowedTempo> tempo = follower.Tempo();
    ASSERT_EQ(tempo.has_value(), row.bpm.has_value());
    if (!tempo) continue;
    EXPECT_NEAR(tempo->bpm, *row.bpm, 1e-3);
    EXPECT_NEAR(tempo->leader_bpm, row.leader_bpm, 1e-3 * row.leader_bpm);
    EXPECT_EQ(tempo->clamped, row.clamped);
  }
}

TEST(ClockFollower, AStepInTempoIsFollowedWithinABeatOfPulses) {
  const std::vector<std::pair<double, double>> steps = {{120, 150}, {150, 120}, {60, 250}};
  for (const auto& [before, after] : steps) {
    SCOPED_TRACE(testing::Message() << before << " to " << after);
    ClockFollower follower;
    // The leader steps at its last pulse: the 24 pulses after it are all at the new tempo.
    const int64_t last_ns = FeedPulses(follower, before, 100) - std::llround(PulseNs(before));
    FeedPulses(follower, after, ClockFollower::kPulsesABeat - 1,
               last_ns + std::llround(PulseNs(after)));
    FeedPulses(follower, after, 1, last_ns + std::llround(24 * PulseNs(after)));
    ASSERT_TRUE(follower.Tempo());
    EXPECT_NEAR(follower.Tempo()->bpm, after, 0.5);
  }
}

TEST(ClockFollower, JitterOfTwoMillisecondsIsSmoothedByTheWindow) {
  for (const double bpm : {60.0, 120.0, 150.0, 250.0}) {
    SCOPED_TRACE(testing::Message() << "leader at " << bpm);
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> jitter_ns(-2'000'000, 2'000'000);
    ClockFollower follower;
    double worst = 0;
    for (int i = 0; i < 600; ++i) {
      follower.Pulse(kStart_ns + std::llround(i * PulseNs(bpm)) + jitter_ns(random));
      if (i >= ClockFollower::kPulsesABeat) {
        ASSERT_TRUE(follower.Tempo()) << "pulse " << i;
        worst = std::max(worst, std::abs(follower.Tempo()->leader_bpm - bpm));
      }
    }
    // The tempo from the first and last pulse alone would be off by up to 4 ms in a beat, 1.7%
    // at 250; the fitted line keeps within a third of that.
    EXPECT_LT(worst, bpm * 0.01) << "worst " << worst;
  }
}

// One step of a leader's transport and what the follower then says.
struct TransportStep {
  enum { kStart, kContinue, kStop, kSongPosition, kPulses } message;
  int value;  // the sixteenths of kSongPosition, the count of kPulses
  bool rolling;
  int64_t sixteenths;
};

TEST(ClockFollower, TransportAndSongPosition) {
  using S = TransportStep;
  const std::vector<S> steps = {
      {S::kStop, 0, false, 0},  // Stop without Start
      {S::kPulses, 30, false, 0},
      {S::kContinue, 0, true, 0},
      {S::kPulses, 6, true, 0},  // pulses 0..5 make the first sixteenth
      {S::kPulses, 1, true, 1},  // pulse 6 begins the second
      {S::kStop, 0, false, 1},
      {S::kPulses, 48, false, 1},  // a stopped leader's clock moves nothing
      {S::kContinue, 0, true, 1},
      {S::kPulses, 5, true, 1},  // pulses 7..11
      {S::kPulses, 1, true, 2},
      {S::kSongPosition, 16, true, 16},  // while rolling: a loop's jump
      {S::kPulses, 6, true, 16},
      {S::kPulses, 1, true, 17},
      {S::kStop, 0, false, 17},
      {S::kSongPosition, 100000, false, ClockFollower::kMaxSongPosition},
      {S::kSongPosition, -5, false, 0},
      {S::kSongPosition, 8, false, 8},
      {S::kContinue, 0, true, 8},
      {S::kPulses, 1, true, 8},
      {S::kStart, 0, true, 0},
      {S::kStart, 0, true, 0},
      {S::kPulses, 25, true, 4},
  };
  ClockFollower follower;
  int64_t time_ns = kStart_ns;
  for (size_t i = 0; i < steps.size(); ++i) {
    const S& step = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i);
    switch (step.message) {
      case S::kStart:
        follower.Start();
        break;
      case S::kContinue:
        follower.Continue();
        break;
      case S::kStop:
        follower.Stop();
        break;
      case S::kSongPosition:
        follower.SongPosition(step.value);
        break;
      case S::kPulses:
        time_ns = FeedPulses(follower, 120, step.value, time_ns);
        break;
    }
    EXPECT_EQ(follower.Rolling(), step.rolling);
    EXPECT_EQ(follower.SongPositionSixteenths(), step.sixteenths);
  }
}

struct GridRow {
  int pulses_before_query;  // after Start
  int64_t query_after_last_ns;
  int grid_pulses;
  int expected_pulse;  // the song's pulse the answer is the time of
};

TEST(ClockFollower, NextGridPointIsOnTheLeadersBeats) {
  const double bpm = 120;  // a pulse of 20.83 ms
  const std::vector<GridRow> rows = {
      {0, 1, 24, 0},   // the pulse after Start is the first beat
      {1, 0, 24, 0},   // asked at the beat itself
      {1, 1, 24, 24},  // just after it: the second beat
      {1, -1, 24, 0},  {23, 0, 24, 24},        {23, 20'000'000, 24, 24},
      {25, 0, 24, 24}, {25, 1, 24, 48},        {7, 0, 6, 6},  // the sixteenths' grid
      {7, 1, 6, 12},   {7, 30'000'000, 6, 12}, {10, 0, 1, 9},
      {10, 1, 1, 10},
  };
  for (const GridRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pulses_before_query << " pulses, +"
                                    << row.query_after_last_ns << " ns, grid " << row.grid_pulses);
    ClockFollower follower;
    const int64_t start_ns = FeedPulses(follower, bpm, 48);  // the clock runs before Start
    EXPECT_FALSE(follower.NextGridNs(start_ns, ClockFollower::kPulsesABeat))
        << "a grid while stopped";
    follower.Start();
    FeedPulses(follower, bpm, row.pulses_before_query, start_ns);
    const int last = std::max(row.pulses_before_query - 1, -1);
    const int64_t query_ns = start_ns + std::llround(last * PulseNs(bpm)) + row.query_after_last_ns;
    const std::optional<int64_t> grid_ns = follower.NextGridNs(query_ns, row.grid_pulses);
    ASSERT_TRUE(grid_ns);
    EXPECT_NEAR(static_cast<double>(*grid_ns - start_ns), row.expected_pulse * PulseNs(bpm), 2);
    EXPECT_GE(*grid_ns, query_ns);
  }
}

TEST(ClockFollower, GridOfAJitteredClockStaysNearTheTrueBeats) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int64_t> jitter_ns(-2'000'000, 2'000'000);
  ClockFollower follower;
  follower.Start();
  const double pulse_ns = PulseNs(150);
  double worst_ns = 0;
  for (int i = 0; i < 400; ++i) {
    follower.Pulse(kStart_ns + std::llround(i * pulse_ns) + jitter_ns(random));
    if (i < ClockFollower::kPulsesABeat) continue;
    const int next_beat = (i / 24 + 1) * 24;
    const std::optional<int64_t> beat_ns = follower.NextGridNs(
        kStart_ns + std::llround((i + 0.5) * pulse_ns), ClockFollower::kPulsesABeat);
    ASSERT_TRUE(beat_ns) << "pulse " << i;
    worst_ns = std::max(worst_ns,
                        std::abs(static_cast<double>(*beat_ns - kStart_ns) - next_beat * pulse_ns));
  }
  // A beat is told up to 24 pulses ahead, from a line fitted to a beat of jittered pulses.
  EXPECT_LT(worst_ns, 3e6);
}

TEST(ClockFollower, PulsesThatStopAreSaidOnceAndTheirReturnToo) {
  ClockFollower follower;
  EXPECT_EQ(follower.TakeNews(kStart_ns), FollowNews::kNone);
  int64_t next_ns = FeedPulses(follower, 150, 30);
  const int64_t last_ns = next_ns - std::llround(PulseNs(150));
  follower.Start();
  EXPECT_EQ(follower.TakeNews(last_ns), FollowNews::kFollowing);
  EXPECT_EQ(follower.TakeNews(last_ns), FollowNews::kNone);
  EXPECT_EQ(follower.TakeNews(last_ns + kSecond_ns), FollowNews::kNone) << "a second is no gap";
  EXPECT_TRUE(follower.NextGridNs(last_ns + kSecond_ns, ClockFollower::kPulsesABeat));
  EXPECT_EQ(follower.TakeNews(last_ns + kSecond_ns + 1), FollowNews::kStopped);
  EXPECT_FALSE(follower.Tempo());
  EXPECT_FALSE(follower.NextGridNs(last_ns + kSecond_ns + 1, ClockFollower::kPulsesABeat));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(follower.TakeNews(last_ns + (2 + i) * kSecond_ns), FollowNews::kNone);

  // Back, at another tempo: measured afresh over a whole beat, never from the gap.
  next_ns = FeedPulses(follower, 100, ClockFollower::kPulsesABeat, last_ns + 10 * kSecond_ns);
  EXPECT_FALSE(follower.Tempo());
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kNone);
  next_ns = FeedPulses(follower, 100, 1, next_ns);
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kFollowing);
  ASSERT_TRUE(follower.Tempo());
  EXPECT_NEAR(follower.Tempo()->bpm, 100, 1e-3);

  // Gone and back again between two looks: both are said, in order, once.
  FeedPulses(follower, 100, 30, next_ns + 3 * kSecond_ns);
  EXPECT_EQ(follower.TakeNews(next_ns + 3 * kSecond_ns), FollowNews::kStopped);
  EXPECT_EQ(follower.TakeNews(next_ns + 3 * kSecond_ns), FollowNews::kFollowing);
  EXPECT_EQ(follower.TakeNews(next_ns + 3 * kSecond_ns), FollowNews::kNone);
}

TEST(ClockFollower, GoingOutOfTheRangeAndBackIsSaid) {
  ClockFollower follower;
  int64_t next_ns = FeedPulses(follower, 120, 30);
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kFollowing);
  next_ns = FeedPulses(follower, 1000, 30, next_ns);
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kFollowing);
  EXPECT_TRUE(follower.Tempo()->clamped);
  next_ns = FeedPulses(follower, 900, 30, next_ns);
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kNone) << "still out of range";
  next_ns = FeedPulses(follower, 200, 30, next_ns);
  EXPECT_EQ(follower.TakeNews(next_ns), FollowNews::kFollowing);
  EXPECT_FALSE(follower.Tempo()->clamped);
}

struct MisbehavingRow {
  const char* name;
  std::vector<int64_t> pulse_offsets_ns;  // after a steady beat at 120, from its last pulse
  double tolerance_bpm;                   // how far from 120 the tempo may go meanwhile
};

TEST(ClockFollower, MisbehavingClocksKeepTheLastTempo) {
  const std::vector<MisbehavingRow> rows = {
      {"a burst at the last pulse's instant", std::vector<int64_t>(100, 0), 1e-3},
      // The first of it is a pulse early, which the line takes in; the rest are not.
      {"a burst at a later instant", std::vector<int64_t>(100, 1'000'000), 1.5},
      {"time going backwards", {-500'000'000, -900'000'000, -400'000'000, -400'000'000}, 1e-3},
      {"a pulse far in the past", {std::numeric_limits<int64_t>::min() / 2}, 1e-3},
      // Pulses that do rise, at a tempo far beyond the range: the measure rises towards it.
      {"pulses a nanosecond apart", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 130},
  };
  for (const MisbehavingRow& row : rows) {
    SCOPED_TRACE(row.name);
    ClockFollower follower;
    follower.Start();
    const int64_t next_ns = FeedPulses(follower, 120, 48);
    const int64_t last_ns = next_ns - std::llround(PulseNs(120));
    for (const int64_t offset_ns : row.pulse_offsets_ns) {
      follower.Pulse(last_ns + offset_ns);
      ASSERT_TRUE(follower.Tempo());
      EXPECT_NEAR(follower.Tempo()->bpm, 120, row.tolerance_bpm);
      EXPECT_GE(follower.Tempo()->bpm, kMinProgramTempo);
      EXPECT_LE(follower.Tempo()->bpm, kMaxProgramTempo);
      const std::optional<int64_t> grid_ns =
          follower.NextGridNs(last_ns + offset_ns, ClockFollower::kPulsesABeat);
      ASSERT_TRUE(grid_ns);
      EXPECT_GE(*grid_ns, last_ns + offset_ns);
    }
    // Every pulse is counted: the song stays with the leader's count.
    EXPECT_EQ(follower.SongPositionSixteenths(),
              (48 - 1 + static_cast<int64_t>(row.pulse_offsets_ns.size())) / 6);
  }
}

TEST(ClockFollower, PulsesAtTheEndsOfTimeAreNoTempo) {
  ClockFollower follower;
  follower.Start();
  for (const int64_t t : {std::numeric_limits<int64_t>::min(), int64_t{0},
                          std::numeric_limits<int64_t>::max(), int64_t{0}}) {
    follower.Pulse(t);
    EXPECT_FALSE(follower.Tempo());
    EXPECT_FALSE(follower.NextGridNs(t, ClockFollower::kPulsesABeat));
    EXPECT_EQ(follower.TakeNews(t), FollowNews::kNone);
  }
}

}  // namespace
}  // namespace qel::io
