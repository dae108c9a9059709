// The host's transport as a leader the music follows, through MIDI in's keys like any other
// leader's (tempo:N, P for its stop, the key that ends the pause for its start), so the journal
// has them. A host whose transport has never rolled does not hold the music: the plugin plays on
// its own until the transport first rolls, and follows it from then on. The notes keep their
// places on the program's timeline: no grid of the host's beats moves them.
#pragma once

#include <optional>
#include <string_view>

#include "backends/common/leader.h"
#include "backends/plugin/plugin_bridge.h"

namespace qel::io {

class HostTransport final : public Leader {
 public:
  explicit HostTransport(const PluginBridge& bridge) : bridge_(bridge) {}

  std::string_view name() const override { return "the host's transport"; }
  std::optional<FollowedTempo> Tempo() const override;
  bool Rolling() const override;
  std::optional<int64_t> NextGridNs(int64_t, int) const override { return std::nullopt; }
  FollowNews TakeNews(int64_t now_ns) override;

 private:
  const PluginBridge& bridge_;
  TempoNews news_;
};

}  // namespace qel::io
