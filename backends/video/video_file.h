// The run's screen and sound as a video file, through the FFmpeg libraries. The format follows
// the file name's ending (session/video_formats.h): .mp4 (H.264 and AAC, for sharing), .webm (VP9
// and Opus), .mkv (lossless: FFV1 in the screen's exact colours, and FLAC). Each pixel becomes a
// clean square block of scale x scale pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "machine/screen.h"

namespace qel::io {

class VideoFile {
 public:
  static constexpr int kFramesPerSecond = 30;
  static constexpr int kMinScale = 1, kMaxScale = 4;

  VideoFile();
  ~VideoFile();  // a file not closed is abandoned: its temporary file goes, the target stays
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Starts the video (in a temporary file beside path); on failure says why on standard error.
  bool Open(const std::string& path, int scale);
  bool is_open() const;
  // The next frame: what the screen shows.
  bool AddFrame(const Snapshot& shot);
  // The next stretch of sound: 16-bit mono at 44100 Hz, in time order, silence included.
  bool AddSound(std::span<const int16_t> samples);
  // Completes the file and puts it at its name. False (said on standard error) on any failure,
  // and then the target is as it was.
  bool Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qel::io
