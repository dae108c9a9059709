// The video files the program writes, by the name's ending: what container and encoders each uses.
// The command line checks a name against this table; the video file writes by it.
#pragma once

#include <array>
#include <string_view>

#include "files/file_endings.h"

namespace qel::io {

struct VideoFormat {
  std::string_view ending;
  const char* muxer;
  const char* video_codec;
  bool exact_colours;         // the screen's RGB as it is; otherwise 4:2:0 YUV
  const char* video_options;  // key=value pairs separated by ':'
  const char* audio_codec;
  const char* mux_options;
};

// Each pixel is a block of at least 2x2 by default, so the 4:2:0 formats' shared chroma stays
// inside one colour. FFV1 keys by its own count of the frames it gets, not by their time, so there
// every frame is a key frame (g=1). x264 costs about the same for every frame however little
// changed; ultrafast at crf 18 is the quickest and still keeps the flat blocks closer to the screen
// than veryfast did at that crf, in a stream any H.264 player plays (no CABAC, no B frames).
inline constexpr std::array<VideoFormat, 3> kVideoFormats{{
    {".mp4", "mp4", "libx264", false, "preset=ultrafast:crf=18", "aac", "movflags=+faststart"},
    {".webm", "webm", "libvpx-vp9", false, "deadline=realtime:cpu-used=8:row-mt=1:crf=24:b=0",
     "libopus", ""},
    {".mkv", "matroska", "ffv1", true, "level=3:slices=4:slicecrc=1:g=1", "flac", ""},
}};

// The format for a file name (the ending in any case), or nullptr.
inline const VideoFormat* FindVideoFormat(std::string_view path) {
  return FindByEnding(kVideoFormats, path);
}

}  // namespace qel::io
