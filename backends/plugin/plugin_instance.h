// One plugin as its host sees it, without the plugin framework: the program running on its own
// thread on a PluginSystem, and the host's calls. Process is for the host's audio thread and never
// waits, allocates or locks; the others are for the host's other threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "backends/plugin/host_output.h"
#include "backends/plugin/plugin_bridge.h"
#include "machine/key_text.h"
#include "session/command_line.h"

namespace qel::io {

class PluginInstance {
 public:
  // Starts the program on options (their engine is set here).
  explicit PluginInstance(Options options);
  // The program quits through its end sequence and its thread is joined.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // The host's sample rate from now on (not during Process).
  void SetRate(uint32_t rate_hz) { output_.SetRate(rate_hz); }
  // One block: the program's sound into out (mono), its notes into sink at their frames.
  void Process(float* out, uint32_t frames, MidiSink& sink) {
    output_.Render(*bridge_, out, frames, muted_.load(std::memory_order_relaxed), sink);
  }
  // The host's audio thread, each block: its transport's tempo (0: none) and whether it rolls.
  void SetHostTime(double bpm, bool rolling) {
    bridge_->host_bpm.store(bpm, std::memory_order_relaxed);
    bridge_->host_rolling.store(rolling, std::memory_order_relaxed);
    if (rolling) bridge_->host_rolled.store(true, std::memory_order_relaxed);
  }
  // The sound muted or not; the notes go on.
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  // A key for the program's next read, from one host thread at a time; false when too many wait.
  bool OfferKey(KeyText key) { return bridge_->keys.Push(key); }
  // Blocks the program was behind for.
  uint64_t underruns() const { return bridge_->underruns.load(std::memory_order_relaxed); }
  bool ended() const { return bridge_->ended.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<PluginBridge> bridge_;
  HostOutput output_;
  std::atomic<bool> muted_{false};
  std::thread program_;
};

}  // namespace qel::io
