// Sound through SDL's audio queue: 44100 Hz, 16-bit, mono. Play returns when only a few
// milliseconds of the queue remain, so notes join without gaps. Without an audio device the run
// goes on silent, paced by the clock as if the sound played.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/sound_file.h"
#include "machine/sound/music_player.h"

namespace qel::io {

class SdlSound final : public SoundOutput {
 public:
  // The host keeps the window alive while sound plays: idle(until_ns) pumps events, presents and
  // sleeps a little (not past until_ns); quitting() says a quit request came; now_ns() is the
  // run's clock.
  struct Host {
    std::function<void(int64_t until_ns)> idle;
    std::function<bool()> quitting;
    std::function<int64_t()> now_ns;
  };

  explicit SdlSound(Host host);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the device; says once on standard error when there is none.
  void Open();
  void Play(std::span<const int16_t> samples, double duration_s) override;
  bool TakesSamples() const override { return true; }
  double NowSeconds() const override;
  // How long from now a sound handed to Play now is heard: what is queued before it and the
  // device's own buffer.
  int64_t HeardDelayNs() const;
  // Lets what is queued play out (at most max_wait_s), at the end of the run.
  void Drain(double max_wait_s);

  // Sound capture: from now on everything Play is handed also goes into the sound file, placed
  // on the run's clock, so a stretch without notes stays silent there for as long as it lasted.
  bool StartCapture(const std::string& path);
  // Ends the capture and puts it under the first free numbered name: the name, or "" when the
  // file could not be written (said on standard error).
  std::string StopCapture(std::string_view stem, std::string_view ending);
  bool capturing() const { return capturing_; }

  // Muted, the device plays silence for as long as the sound would last: the pace stays the
  // music's, and a capture still gets the sound.
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

 private:
  // What may remain queued when Play returns.
  static constexpr double kLeftQueued_s = 0.010;
  // Lateness of a sound below this is the jitter of the device's buffer, not a pause: the
  // capture keeps such sounds back to back.
  static constexpr int64_t kCaptureSlack_samples = 1024;

  // Samples still to be played before anything queued now: in the device's queue, or (silent)
  // until the clock reaches the end of the sound so far.
  int64_t PendingSamples() const;
  int64_t SamplesSinceCaptureStart() const;

  Host host_;
  SDL_AudioDeviceID device_ = 0;
  int device_buffer_samples_ = 0;  // what the device takes from the queue at a time
  int64_t silent_end_ns_ = 0;  // without a device: when the sound so far would have ended
  bool muted_ = false;
  std::vector<int16_t> silence_;
  SoundFile capture_;
  int64_t capture_start_ns_ = 0;
  bool capturing_ = false;  // also after the capture's file failed, until it is stopped
};

}  // namespace qel::io
