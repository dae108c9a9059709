// Following a leader's MIDI clock: fed the real-time messages it sends (clock pulses, Start,
// Continue, Stop, Song Position Pointer) with the times they arrived, it tells the leader's tempo,
// whether its transport rolls, where its song is and when its next beat falls. Pure timing: no
// port, no clock of its own, so a backend feeds it and tests feed it times they choose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "backends/common/leader.h"

namespace qel::io {

class ClockFollower final : public Leader {
 public:
  static constexpr int kPulsesASixteenth = kPulsesABeat / 4;
  // No pulse for longer than this means the leader is gone.
  static constexpr int64_t kPulsesStopAfter_ns = 1'000'000'000;
  static constexpr int kMaxSongPosition = (1 << 14) - 1;  // what 14 bits of SPP say, in sixteenths

  void Pulse(int64_t time_ns);
  void Start();                       // rolls from the song's beginning
  void Continue();                    // rolls from the song position
  void Stop();                        // stands still, keeping the song position
  void SongPosition(int sixteenths);  // moves the song, rolling or not (a leader's loop jumps)

  std::string_view name() const override { return "MIDI clock"; }
  // The measured tempo: none before the first full window of pulses or once they stopped.
  std::optional<FollowedTempo> Tempo() const override;
  bool Rolling() const override { return rolling_; }
  // The sixteenth the last pulse since Start, Continue or SPP fell in, or where the next begins
  // when none has come yet.
  int64_t SongPositionSixteenths() const;
  std::optional<int64_t> NextGridNs(int64_t time_ns, int grid_pulses) const override;

  // Says what changed, looking at now_ns for pulses that stopped; call it often (each frame).
  FollowNews TakeNews(int64_t now_ns) override;

 private:
  bool PulsesStopped(int64_t now_ns) const;
  void PulsesGone();  // forgets the tempo, to say so once if it was followed
  void ForgetWindow() { window_size_ = 0; }
  void Measure();
  void MoveSong(int64_t next_pulse);

  // The last pulses' times: the tempo is fitted to them, a straight line, so that the jitter of
  // single pulses averages out over a beat's worth.
  static constexpr int kWindow = kPulsesABeat + 1;
  std::array<int64_t, kWindow> window_ns_{};
  int window_size_ = 0;
  int window_next_ = 0;

  std::optional<int64_t> last_pulse_ns_;
  std::optional<double> leader_bpm_;  // the last measure, kept while a window refills
  double pulse_ns_ = 0;               // the leader's pulse, with leader_bpm_
  int64_t anchor_ns_ = 0;             // when the last pulse was due, on the fitted line
  int64_t anchor_pulse_ = -1;         // the song's pulse it was (-1: the one before the song)

  bool rolling_ = false;
  int64_t next_pulse_ = 0;  // in the song, the pulse the next one will be
  bool pulse_since_move_ = false;

  bool following_ = false;  // as last said
  bool said_clamped_ = false;
  bool stopped_unsaid_ = false;
};

}  // namespace qel::io
