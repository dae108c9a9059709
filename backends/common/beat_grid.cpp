#include "backends/common/beat_grid.h"

#include <cmath>
#include <optional>

namespace qel::io {

int64_t GridShiftNs(const Leader& leader, int64_t heard_ns, int64_t length_ns,
                    int64_t previous_shift_ns, int64_t earliest_ns) {
  const std::optional<FollowedTempo> tempo = leader.Tempo();
  if (!tempo || tempo->leader_bpm <= 0 || length_ns <= 0) return 0;
  const double pulse_ns = 60e9 / (tempo->leader_bpm * Leader::kPulsesABeat);
  // A length within a quarter pulse of a whole number of pulses steps by it: the program's tempo
  // is the leader's rounded, so its notes are a little longer or shorter than the leader's.
  const double pulses = static_cast<double>(length_ns) / pulse_ns;
  const double whole = std::round(pulses);
  const int step_pulses = whole >= 1 && std::abs(pulses - whole) <= 0.25 ? int(whole) : 1;
  const auto half_step_ns = static_cast<int64_t>(step_pulses * pulse_ns / 2);
  std::optional<int64_t> grid_ns =
      leader.NextGridNs(heard_ns + previous_shift_ns - half_step_ns, step_pulses);
  if (grid_ns && *grid_ns < earliest_ns) grid_ns = leader.NextGridNs(earliest_ns, step_pulses);
  if (!grid_ns) return 0;
  return *grid_ns - heard_ns;
}

}  // namespace qel::io
