// Files in the page. PNGs come from the browser's own encoder (there is no libpng here): RGBA, not
// indexed. Sound files are not written, as the page has no sound file option.
#include <cstdio>
#include <vector>

#include "backends/web/page_bridge.h"
#include "backends/web/rgba.h"
#include "files/output_file.h"
#include "files/sound_file.h"
#include "machine/screen_png.h"

namespace qel::io {

std::optional<std::string> EncodePng(const Snapshot& snapshot) {
  if (snapshot.width <= 0 || snapshot.height <= 0 ||
      snapshot.pixels.size() != size_t(snapshot.width) * size_t(snapshot.height))
    return std::nullopt;
  std::vector<uint8_t> rgba;
  ToRgba(snapshot.pixels.data(), snapshot.pixels.size(), rgba);
  const int size = qel_page_encode_png(rgba.data(), snapshot.width, snapshot.height);
  if (size <= 0) return std::nullopt;
  std::string png(size_t(size), '\0');
  qel_page_take_png(reinterpret_cast<uint8_t*>(png.data()));
  return png;
}

bool WritePng(const Snapshot& snapshot, const std::string& path, std::string_view what) {
  const std::optional<std::string> png = EncodePng(snapshot);
  return png && WriteWholeFile(path, what, *png);
}

SoundFile::SoundFile(int64_t wav_limit_bytes) : wav_limit_bytes_(wav_limit_bytes) {}
SoundFile::~SoundFile() = default;

bool SoundFile::Open(const std::string& path, int) {
  std::fprintf(stderr, "qel30g8: sound files are not written in the page (%s)\n", path.c_str());
  failed_ = true;
  return false;
}

void SoundFile::PadTo(int64_t) {}
void SoundFile::Write(std::span<const int16_t>) {}
bool SoundFile::Close() { return false; }
std::string SoundFile::CloseUnderFreeName(std::string_view, std::string_view) { return {}; }

}  // namespace qel::io
