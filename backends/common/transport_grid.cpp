#include "backends/common/transport_grid.h"

#include <algorithm>
#include <cmath>

#include "backends/common/leader.h"

namespace qel::io {

namespace {

constexpr double kNsAMinute = 60e9;
// The grid is told only this near the position: far beyond it no leader's tempo holds.
constexpr int64_t kGridHorizon_ns = 60'000'000'000;
// Songs up to this many pulses (decades) are placed to well under a microsecond in a double.
constexpr double kMaxSongPulses = 0x1p36;

bool MakesSense(const TransportPosition& p) {
  return std::isfinite(p.tick) && std::isfinite(p.ticks_per_beat) && p.ticks_per_beat > 0 &&
         std::isfinite(p.beats_per_bar) && p.beats_per_bar > 0 &&
         std::isfinite(p.beats_per_minute) && p.beats_per_minute > 0;
}

}  // namespace

std::optional<int64_t> NextTransportGridNs(const TransportPosition& position, int64_t time_ns,
                                           int grid_pulses) {
  if (!position.rolling || grid_pulses < 1 || !MakesSense(position)) return std::nullopt;
  // The gap either way, which may not fit a signed difference.
  const uint64_t distance_ns =
      time_ns >= position.at_ns
          ? static_cast<uint64_t>(time_ns) - static_cast<uint64_t>(position.at_ns)
          : static_cast<uint64_t>(position.at_ns) - static_cast<uint64_t>(time_ns);
  if (distance_ns > static_cast<uint64_t>(kGridHorizon_ns)) return std::nullopt;

  const double beats = (position.bar - 1.0) * position.beats_per_bar + (position.beat - 1.0) +
                       position.tick / position.ticks_per_beat;
  const double at_pulse = beats * Leader::kPulsesABeat;
  if (!(std::fabs(at_pulse) < kMaxSongPulses)) return std::nullopt;
  const double pulse_ns = kNsAMinute / (Leader::kPulsesABeat * position.beats_per_minute);
  const double grid = grid_pulses;
  // From the position's time to a multiple's, to the nanosecond.
  const auto rounded_ns = [&](double multiple) {
    return std::round((multiple * grid - at_pulse) * pulse_ns);
  };
  const auto time_offset_ns = static_cast<double>(time_ns - position.at_ns);
  // The multiple at or before time_ns's pulse, then the first not before time_ns once rounded.
  double multiple = std::floor((at_pulse + time_offset_ns / pulse_ns) / grid);
  for (int step = 0; step < 2 && rounded_ns(multiple) < time_offset_ns; ++step) multiple += 1;
  const double offset_ns = rounded_ns(multiple);
  // A tempo too slow or too fast for a double's pulse leaves no number here.
  if (!(std::fabs(offset_ns) <= 2.0 * kGridHorizon_ns)) return std::nullopt;
  return std::max(position.at_ns + static_cast<int64_t>(offset_ns), time_ns);
}

}  // namespace qel::io
