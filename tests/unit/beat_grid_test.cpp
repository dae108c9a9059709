// Where a followed leader's grid puts a sound: onto the nearest step of its own length, a pulse
// where that is none, and nowhere while the leader gives no grid.
#include "backends/common/beat_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "backends/common/clock_follower.h"

namespace qel::io {
namespace {

constexpr int64_t kStart_ns = 3'000'000'000;
constexpr int64_t kMs = 1'000'000;

double PulseNs(double bpm) { return 60e9 / (Leader::kPulsesABeat * bpm); }

// A leader rolling from kStart_ns at bpm, its song at pulse 0 there; two beats of pulses given.
ClockFollower Rolling(double bpm) {
  ClockFollower follower;
  follower.Start();
  for (int i = 0; i <= 2 * Leader::kPulsesABeat; ++i)
    follower.Pulse(kStart_ns + std::llround(i * PulseNs(bpm)));
  return follower;
}

TEST(BeatGrid, SoundsMoveToTheNearestStepOfTheirLength) {
  struct Row {
    const char* what;
    double bpm;
    double heard_pulses;  // after the start, in the leader's pulses
    double length_pulses;
    double shift_pulses;  // expected
  };
  const Row rows[] = {
      {"on a sixteenth stays", 150, 54, 6, 0},
      {"a little late goes back", 150, 54.1, 6, -0.1},
      {"a little early waits", 150, 53.8, 6, 0.2},
      {"just before the middle goes back to the step before", 150, 56.9, 6, -2.9},
      {"just past the middle goes on to the next", 150, 57.1, 6, 2.9},
      {"a triplet's step is 4 pulses", 120, 57, 4, -1},
      {"an eighth's step is 12", 120, 66, 12, -6},
      {"a length off the pulses by a fifth still steps by them", 150, 50, 6.2, -2},
      {"a length of no whole pulses steps by a pulse", 150, 50.4, 4.5, -0.4},
      {"a sound shorter than a pulse steps by one", 150, 50.6, 0.3, 0.4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ClockFollower leader = Rolling(row.bpm);
    const double pulse_ns = PulseNs(row.bpm);
    const auto heard_ns = kStart_ns + std::llround(row.heard_pulses * pulse_ns);
    const auto length_ns = std::llround(row.length_pulses * pulse_ns);
    EXPECT_NEAR(double(GridShiftNs(leader, heard_ns, length_ns)), row.shift_pulses * pulse_ns,
                0.01 * kMs);
  }
}

TEST(BeatGrid, TheShiftBeforeKeepsItsPlaceAndThePastIsNoPlace) {
  const ClockFollower leader = Rolling(120);
  const double pulse_ns = PulseNs(120);
  const auto at = [&](double pulses) { return kStart_ns + std::llround(pulses * pulse_ns); };
  const auto sixteenth_ns = std::llround(6 * pulse_ns);
  // Just past the middle of a step, the nearest point is the next one; a note that was moved
  // back half a step before stays with the point behind.
  EXPECT_NEAR(double(GridShiftNs(leader, at(51.1), sixteenth_ns)), 2.9 * pulse_ns, 1e4);
  EXPECT_NEAR(double(GridShiftNs(leader, at(51.1), sixteenth_ns, std::llround(-3.2 * pulse_ns))),
              -3.1 * pulse_ns, 1e4);
  // The point behind would be gone by the time the note is handed over: the next one.
  EXPECT_NEAR(double(GridShiftNs(leader, at(50), sixteenth_ns, 0, at(49))), 4 * pulse_ns, 1e4);
  EXPECT_NEAR(double(GridShiftNs(leader, at(49), sixteenth_ns, 0, at(47))), -1 * pulse_ns, 1e4);
}

TEST(BeatGrid, NoGridNoMove) {
  ClockFollower stopped = Rolling(150);
  stopped.Stop();
  EXPECT_EQ(GridShiftNs(stopped, kStart_ns + 1234 * kMs, 100 * kMs), 0);
  const ClockFollower never_clocked;
  EXPECT_EQ(GridShiftNs(never_clocked, kStart_ns, 100 * kMs), 0);
  EXPECT_EQ(GridShiftNs(Rolling(150), kStart_ns + 3 * kMs, 0), 0) << "a sound of no length";
}

}  // namespace
}  // namespace qel::io
