// Sound through SDL's audio queue: 44100 Hz, 16-bit, mono. Play returns when only a few
// milliseconds of the queue remain, so notes join without gaps. Without an audio device the run
// goes on silent, paced by the clock as if the sound played.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

#include "platform/sound/music_player.h"

namespace qel::platform {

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

  // Opens the device; says once on standard error when there is none.
  void Open();
  void Play(std::span<const int16_t> samples, double duration_s) override;
  double NowSeconds() const override;
  // Lets what is queued play out (at most max_wait_s), at the end of the run.
  void Drain(double max_wait_s);

 private:
  // What may remain queued when Play returns.
  static constexpr double kLeftQueued_s = 0.010;

  Host host_;
  SDL_AudioDeviceID device_ = 0;
  int64_t silent_end_ns_ = 0;  // without a device: when the sound so far would have ended
};

}  // namespace qel::platform
