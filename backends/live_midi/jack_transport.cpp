#include "backends/live_midi/jack_transport.h"

#include <cmath>
#include <limits>

#include "backends/common/followed_tempo.h"
#include "backends/common/wall_clock.h"
#include "backends/live_midi/live_midi.h"

namespace qel::io {
namespace {

// What JACK's clock reads less than the steady clock, now. The two are not the same: Debian's
// jackd keeps CLOCK_MONOTONIC_RAW, which the system's time keeping does not slew, so they part
// slowly (a quarter of a second after hours of uptime); other servers keep CLOCK_MONOTONIC, or the
// HPET (jackd -c h). Read afresh with each position, in the narrowest of a few tries, so that the
// thread's being put aside during one does not count.
int64_t JackToSteadyNs() {
  constexpr int kTries = 3;
  int64_t narrowest_ns = std::numeric_limits<int64_t>::max(), offset_ns = 0;
  for (int i = 0; i < kTries; ++i) {
    const int64_t before_ns = SteadyNowNs();
    const auto jack_ns = static_cast<int64_t>(jack_get_time()) * 1000;
    const int64_t after_ns = SteadyNowNs();
    if (after_ns - before_ns >= narrowest_ns) continue;
    narrowest_ns = after_ns - before_ns;
    offset_ns = before_ns + narrowest_ns / 2 - jack_ns;
  }
  return offset_ns;
}

}  // namespace

std::unique_ptr<JackTransport> JackTransport::Join(std::string* error) {
  JackRefusal refusal = JackRefusal::kNone;
  std::shared_ptr<JackClient> joined = JackClient::Join(&refusal, error);
  if (!joined) return nullptr;
  std::unique_ptr<JackTransport> transport(new JackTransport(std::move(joined)));
  transport->Read();
  return transport;
}

void JackTransport::Read() {
  position_ = TransportPosition{};
  if (server_gone()) return;  // what the server left behind is no transport
  jack_position_t pos{};
  const jack_transport_state_t state = jack_transport_query(joined_->get(), &pos);
  position_.rolling = state == JackTransportRolling;
  const bool bbt = (pos.valid & JackPositionBBT) != 0;
  if (!bbt || !std::isfinite(pos.beats_per_minute) || !(pos.beats_per_minute > 0)) return;
  position_.bar = pos.bar;
  position_.beat = pos.beat;
  position_.tick = pos.tick;
#ifdef JACK_TICK_DOUBLE
  if ((pos.valid & JackTickDouble) != 0) position_.tick = pos.tick_double;
#endif
  position_.ticks_per_beat = pos.ticks_per_beat;
  position_.beats_per_bar = pos.beats_per_bar;
  position_.beats_per_minute = pos.beats_per_minute;
  // The position is the frame's at the start of the cycle, read at usecs; a master may say the
  // bars and beats held some frames before it.
  position_.at_ns = static_cast<int64_t>(pos.usecs) * 1000 + JackToSteadyNs();
  if ((pos.valid & JackBBTFrameOffset) != 0 && pos.frame_rate > 0)
    position_.at_ns -= std::llround(pos.bbt_offset * 1e9 / pos.frame_rate);
}

std::optional<FollowedTempo> JackTransport::Tempo() const {
  if (!(position_.beats_per_minute > 0)) return std::nullopt;
  return FollowedTempoFor(position_.beats_per_minute);
}

std::optional<int64_t> JackTransport::NextGridNs(int64_t time_ns, int grid_pulses) const {
  return NextTransportGridNs(position_, time_ns, grid_pulses);
}

FollowNews JackTransport::TakeNews(int64_t) {
  Read();
  if (server_gone() && !said_gone_) {
    said_gone_ = true;
    news_.Forget();
    return FollowNews::kStopped;
  }
  return news_.Take(Tempo());
}

std::unique_ptr<Leader> MakeJackTransportLeader(std::string* error) {
  return JackTransport::Join(error);
}

}  // namespace qel::io
