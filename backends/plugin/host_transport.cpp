/*
 * Reads the transport values the audio thread stores in the bridge and presents them as a leader's
 * tempo and motion.
 */
#include "backends/plugin/host_transport.h"

#include "backends/common/followed_tempo.h"

namespace qel::io {

std::optional<FollowedTempo> HostTransport::Tempo() const {
  const double bpm = bridge_.host_bpm.load(std::memory_order_relaxed);
  // Written as a negation so that NaN also counts as no tempo.
  if (!(bpm > 0)) return std::nullopt;
  return FollowedTempoFor(bpm);
}

bool HostTransport::Rolling() const {
  return !bridge_.host_rolled.load(std::memory_order_relaxed) ||
         bridge_.host_rolling.load(std::memory_order_relaxed);
}

FollowNews HostTransport::TakeNews(int64_t) { return news_.Take(Tempo()); }

}  // namespace qel::io
