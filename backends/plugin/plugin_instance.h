// One plugin as its host sees it, without the plugin framework: the program running on its own
// thread on a PluginSystem, and the host's calls. Process and the calls marked so are for the
// host's audio thread and never wait, allocate or lock; the others are for its main thread.
//
// The plugin's state is the session's journal (with the time of day it started from): a state
// restored begins a new session that replays it at once and goes on live where it ends, so the
// drawing and the notes that follow are the ones the kept session would have gone on to.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/plugin/host_output.h"
#include "backends/plugin/plugin_bridge.h"
#include "machine/key_text.h"
#include "session/command_line.h"
#include "session/session_journal.h"

namespace qel::io {

class PluginInstance {
 public:
  // Starts the program on options (their engine is set here).
  explicit PluginInstance(Options options);
  // Each program quits through its end sequence and its thread is joined.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // The host's sample rate from now on (not during Process).
  void SetRate(uint32_t rate_hz);
  // Audio thread: one block, the program's sound into out (mono), its notes into sink at their
  // frames.
  void Process(float* out, uint32_t frames, MidiSink& sink);
  // Audio thread, each block: the transport's tempo (0: none) and whether it rolls.
  void SetHostTime(double bpm, bool rolling);
  // The sound muted or not; the notes go on.
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  // Audio thread: a key for the program's next read; false when too many wait.
  bool OfferKey(KeyText key) { return current_.load()->bridge.keys.Push(key); }
  // The UI's thread: a key typed into the UI, for the program's next read; false when too many
  // wait.
  bool TypeKey(KeyText key) { return view_.keys.Push(key); }
  // The UI's thread: the screen as the program last showed it; true when it changed since the last
  // call.
  bool TakeScreen() { return view_.screen.Take(); }
  const FrameExchange::Frame& screen() const { return view_.screen.front(); }
  // Blocks the program was behind for.
  uint64_t underruns() const { return current_.load()->bridge.underruns.load(); }

  // The state to keep: the journal so far; nullopt when the program does not answer in time.
  std::optional<std::string> State();
  // A kept state: replayed, then played on. One that is no journal of this program (empty,
  // cut short, too large, another version or engine) is refused with why in *error, and the
  // plugin starts afresh.
  bool Restore(std::string_view state, std::string* error);
  // Whether the host processes: while it does not, a restored state takes over at once, else at
  // the next block.
  void SetActive(bool active);

 private:
  // One program on its thread and the rings to it.
  struct Session {
    Session(const Options& options, std::optional<SessionJournal> replay, uint32_t rate_hz,
            PluginView& view);
    ~Session() { Stop(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // The program quits through its end sequence; its thread is joined.
    void Stop();
    PluginBridge bridge;
    HostOutput output;
    std::thread program;
  };
  void TakeOver(std::unique_ptr<Session> next);

  Options options_;
  // Shared by the programs in turn: each begins after the one before has ended.
  PluginView view_;
  uint32_t rate_hz_ = 44100;
  std::atomic<bool> muted_{false};
  std::atomic<bool> active_{false};
  std::unique_ptr<Session> owned_;                 // the one the host hears, or about to
  std::atomic<Session*> current_;                  // the one the audio thread uses
  std::atomic<Session*> next_{nullptr};            // taken over by the next block
  std::vector<std::unique_ptr<Session>> retired_;  // ended, kept while blocks may use them
};

}  // namespace qel::io
