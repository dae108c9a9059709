// The headless run as a video: frames at a steady rate of the virtual clock, each showing the
// screen as the first keyboard read at or after its time finds it (as the key script's pictures
// do), and the sound where the sound file puts it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "backends/video/video_file.h"
#include "machine/screen.h"

namespace qel::io {

class RunVideo {
 public:
  bool Open(const std::string& path, int scale) { return file_.Open(path, scale); }
  bool is_open() const { return file_.is_open(); }

  // When the next frame falls due, in nanoseconds of the virtual clock.
  int64_t next_frame_ns() const { return FrameTime_ns(frames_); }
  // Every frame due by now_ns, showing the screen now.
  void TakeFrames(int64_t now_ns, const Screen& screen);
  // A sound placed at onset_sample, silence filling any gap before it.
  void Sound(int64_t onset_sample, std::span<const int16_t> samples);
  // The frames and the silence up to the end of the run, then the file is completed.
  bool Close(int64_t end_ns, int64_t end_sample, const Screen& screen);

 private:
  static int64_t FrameTime_ns(int64_t frame);
  void SilenceTo(int64_t sample);

  VideoFile file_;
  int64_t frames_ = 0;
  int64_t sound_samples_ = 0;  // written so far
};

}  // namespace qel::io
