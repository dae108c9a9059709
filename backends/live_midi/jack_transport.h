// Following the JACK transport: the program's own client (jack_client.h), with no part in the
// server's cycle for this, reads the transport each time it is asked for news: whether it rolls, the tempo
// its timebase master gives in bars, beats and ticks, and where that master's beats fall. Without
// a timebase master the transport is frames only: it may roll, but at no tempo, and a frame count
// says nothing of where beats fall, so there is nothing to follow.
#pragma once

#include <memory>
#include <string>

#include "backends/common/leader.h"
#include "backends/common/transport_grid.h"
#include "backends/live_midi/jack_client.h"

namespace qel::io {

class JackTransport final : public Leader {
 public:
  // Joins the JACK server that JACK_DEFAULT_SERVER (or the default) names; nullptr, with why in
  // *error, when it cannot.
  static std::unique_ptr<JackTransport> Join(std::string* error);
  ~JackTransport() override = default;
  JackTransport(const JackTransport&) = delete;
  JackTransport& operator=(const JackTransport&) = delete;

  std::string_view name() const override { return "JACK transport"; }
  // The timebase master's tempo: none without one, or once the server went away.
  std::optional<FollowedTempo> Tempo() const override;
  // Rolling, not starting: while the transport waits for slow clients it does not move.
  bool Rolling() const override { return position_.rolling; }
  std::optional<int64_t> NextGridNs(int64_t time_ns, int grid_pulses) const override;
  // Reads the transport afresh; kStopped once when the server goes away (the program joins no
  // other), whether a tempo was followed or not.
  FollowNews TakeNews(int64_t now_ns) override;

 private:
  explicit JackTransport(std::shared_ptr<JackClient> joined) : joined_(std::move(joined)) {}
  void Read();
  bool server_gone() const { return joined_->server_gone(); }

  std::shared_ptr<JackClient> joined_;
  TransportPosition position_;     // as last read; no tempo in it: none given

  TempoNews news_;
  bool said_gone_ = false;
};

}  // namespace qel::io
