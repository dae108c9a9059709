// The headless program makes no videos: the launcher sends every run with --video to the whole
// program, which has the FFmpeg libraries.
#include <cstdio>

#include "backends/video/video_file.h"

namespace qel::io {

struct VideoFile::Impl {};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::Open(const std::string& path, int) {
  std::fprintf(stderr, "qel30g8: %s: this program makes no videos; start qel30g8\n", path.c_str());
  return false;
}
bool VideoFile::is_open() const { return false; }
bool VideoFile::AddFrame(const Snapshot&) { return false; }
bool VideoFile::AddSound(std::span<const int16_t>) { return false; }
bool VideoFile::Close() { return false; }

}  // namespace qel::io
