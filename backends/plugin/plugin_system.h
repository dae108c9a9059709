// The plugin's machine, on the program's own thread: the headless machine's virtual clock, held a
// little ahead of the host's sample clock instead of real time. Its sound and the notes as the MIDI
// file of what was heard has them go to the host through the bridge's rings; keys come from the
// script and from the host (parameters, transport), journaled like every other key. With no key
// the program waits as long as the host plays, in silence. Reopened from a kept journal, it
// replays the session at once, handing the host nothing, and goes on live where the journal ends.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "backends/common/backend.h"
#include "backends/common/virtual_read_clock.h"
#include "backends/plugin/plugin_bridge.h"
#include "midi/tuned_pitch.h"
#include "session/command_line.h"
#include "session/session_journal.h"

namespace qel::io {

class PluginSystem final : public Backend {
 public:
  PluginSystem(const Options& options, std::optional<SessionJournal> replay, PluginBridge& bridge);

  KeyText WaitKey() override;
  // A plugin shows no title program.
  bool RunTitleProgram(const std::string& path, std::string* error) override;

 private:
  KeyText ReadKeyDue() override {
    SettleQuietReads();
    clock_.Read();
    FillTo(SampleAt(clock_.now_ns()));
    const bool replay_due = CountRead();
    if (replay_due && ReplayOverHere(false)) GoLive();
    if (clock_.now_ns() < next_event_ns_ && !replay_due && bridge_.keys.empty() && !typed_keys() &&
        !live_pending()) {
      GrantQuietReads((next_event_ns_ - 1 - clock_.now_ns()) / clock_.period_ns());
      return {};
    }
    return Delivered(OnEvent(), false);
  }
  void OnQuietReads(int64_t count) override { clock_.Read(count); }
  void PlaySound(std::span<const int16_t> samples, double duration_s) override;
  bool TakesSamples() const override { return true; }  // the host plays them
  double NowSeconds() const override;
  int64_t ElapsedNs() const override { return clock_.NowAfterReads(quiet_reads_taken()); }
  void OnQuitRequest() override { next_event_ns_ = INT64_MIN; }
  // What falls due now: the quit when the plugin goes, the script's key, else the transport's,
  // else the host's parameters'.
  KeyText OnEvent();
  // The replay is over: from here the sound and the notes go to the host.
  void GoLive();
  // The journal so far, to whoever asked for it.
  void ServeJournal();
  // The screen to the UI, a frame's time after the last it was given.
  void ShowScreen(int64_t now_ns);
  bool typed_keys() const { return bridge_.view && !bridge_.view->keys.empty(); }
  static int64_t SampleAt(int64_t ns);
  // Pads the sound with silence up to sample, and hands samples over after it: each waits until
  // the host has taken enough to let the program that far ahead. Nothing more once the plugin goes.
  void FillTo(int64_t sample);
  void Hand(std::span<const int16_t> samples);
  void HandMidi(TimedMidi event);
  void HandBytes(int64_t sample, const MidiBytes& message);
  void HandTunedNote(int64_t onset, int64_t sound, double freq_hz);
  // Until the program may hand the host more; false when the plugin goes.
  bool WaitForRoom(size_t ring_free);

  PluginBridge& bridge_;
  VirtualReadClock clock_;
  int64_t next_event_ns_;
  int64_t handed_samples_ = 0;  // the sound handed to the host so far
  int64_t onset_sample_ = 0;    // where the sound being played begins
  bool live_;                   // not replaying: the host gets what the program plays
  // Where the host's sound begins on the program's timeline: after what a replay played.
  int64_t skipped_samples_ = 0;
  BendChannels bend_channels_;  // a tuned note's channel, in turn
  int64_t shown_ns_ = -(int64_t(1) << 40);  // when the UI was last given the screen: long ago
};

}  // namespace qel::io
