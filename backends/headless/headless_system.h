// The headless machine: a virtual clock that moves only by paced keyboard reads, waits for keys and
// sound, scripted keys, and files instead of a window and a sound device. The same options give the
// same run every time.
#pragma once

#include <cstdint>

#include "backends/common/backend.h"
#include "backends/common/virtual_read_clock.h"
#include "backends/headless/progress_line.h"
#include "backends/headless/run_video.h"
#include "session/command_line.h"

namespace qel::io {

class HeadlessSystem final : public Backend {
 public:
  static constexpr double kDefaultMaxSeconds = 60;

  // With live out or in (MIDI or OSC) the virtual clock is held to real time.
  explicit HeadlessSystem(const Options& options,
                          std::optional<SessionJournal> replay = std::nullopt, LiveLinks live = {});

  KeyText WaitKey() override;
  bool RunTitleProgram(const std::string& path, std::string* error) override;

  // The virtual clock: nanoseconds since the start of the run.
  int64_t now_ns() const { return clock_.NowAfterReads(quiet_reads_taken()); }
  // Sound takes virtual time: the clock moves on by the sound's exact duration.
  SoundOutput& sound_output() { return *this; }

 private:
  // Two comparisons when nothing falls due; then the reads until the next event are let pass
  // quietly, as they would find nothing either.
  KeyText ReadKeyDue() override {
    SettleQuietReads();
    clock_.Read();
    if (real_time_) HoldToRealTime(true);
    const bool replay_due = CountRead();
    if (clock_.now_ns() < next_event_ns_ && !replay_due && !live_pending()) {
      // Held to real time, every read must look at the steady clock.
      if (!real_time_) GrantQuietReads((next_event_ns_ - 1 - clock_.now_ns()) / clock_.period_ns());
      return {};
    }
    return Delivered(OnEvent(), false);
  }
  void OnQuietReads(int64_t count) override { clock_.Read(count); }
  void PlaySound(std::span<const int16_t> samples, double duration_s) override;
  // The virtual clock takes only a sound's length; a sound file or a video takes the samples.
  bool TakesSamples() const override { return false; }
  double NowSeconds() const override;
  int64_t ElapsedNs() const override { return now_ns(); }
  int64_t HeardAtNs(int64_t onset_sample) const override;
  void OnQuitRequest() override;
  void FinishCaptures() override;
  // What falls due now: frames, progress, the time limit, and the script's key.
  KeyText OnEvent();
  int64_t NextEventNs();
  double Share() const;
  // A run rendering a video, a replay or a long run shows its progress.
  bool ProgressWanted() const;

  // With live out or in the virtual clock may run ahead of real time by kAhead_ns at most: sleeps
  // until it does no more (or a quit signal comes, or at a read MIDI in brings something).
  void HoldToRealTime(bool at_read);
  // Enough for the drawing between two notes, so that a note is handed to live out before it is
  // due even on a slow or busy machine.
  static constexpr int64_t kAhead_ns = 50'000'000;

  VirtualReadClock clock_;
  const bool real_time_;  // live out or in: virtual time is held to real time
  // Virtual time 0 on the steady clock: kAhead_ns after the start, so that the first notes go to
  // live out as far ahead of their time as the others.
  int64_t start_steady_ns_;
  // The earliest of the next script item, frame, progress check, deadline and signal check.
  int64_t next_event_ns_;
  RunVideo video_;
  ProgressLine progress_;
};

}  // namespace qel::io
