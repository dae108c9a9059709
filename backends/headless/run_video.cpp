/*
 * Turns virtual time into video frames and sound samples, keeping a running count of each that
 * decides what is written next.
 */
#include "backends/headless/run_video.h"

#include <algorithm>
#include <array>

namespace qel::io {

int64_t RunVideo::FrameTime_ns(int64_t frame) {
  // The first nanosecond at or after frame / rate seconds.
  constexpr int64_t kRate = VideoFile::kFramesPerSecond;
  // At 30 frames a second, say, frame 1 falls due at (1'000'000'000 + 29) / 30 = 33'333'334 ns.
  return (frame * 1'000'000'000 + kRate - 1) / kRate;
}

void RunVideo::TakeFrames(int64_t now_ns, const Screen& screen) {
  if (!file_.is_open() || now_ns < next_frame_ns()) return;
  // One capture serves every frame due by now; a refused frame stays uncounted.
  const Snapshot shot = screen.Capture();
  while (now_ns >= next_frame_ns() && file_.AddFrame(shot)) ++frames_;
}

void RunVideo::SilenceTo(int64_t sample) {
  static constexpr std::array<int16_t, 4096> kSilence{};
  while (file_.is_open() && sound_samples_ < sample) {
    const int64_t n = std::min<int64_t>(sample - sound_samples_, kSilence.size());
    file_.AddSound({kSilence.data(), size_t(n)});
    sound_samples_ += n;
  }
}

// An onset before the samples already written adds no silence: the sound then follows them.
void RunVideo::Sound(int64_t onset_sample, std::span<const int16_t> samples) {
  SilenceTo(onset_sample);
  if (file_.AddSound(samples)) sound_samples_ += int64_t(samples.size());
}

bool RunVideo::Close(int64_t end_ns, int64_t end_sample, const Screen& screen) {
  TakeFrames(end_ns, screen);
  SilenceTo(end_sample);
  return file_.Close();
}

}  // namespace qel::io
