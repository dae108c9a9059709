// A sound file written as the run goes, through libsndfile: 44100 Hz, 16-bit mono. The format
// follows the file name's ending: .wav (16-bit PCM), .flac, .ogg (Vorbis); any other ending is
// written as WAV.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qel::platform {

// The libsndfile format for a file name (major type and encoding).
int SoundFileFormat(std::string_view path);

class SoundFile {
 public:
  SoundFile() = default;
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // On failure says so in one line on standard error and stays closed.
  bool Open(const std::string& path, int rate_hz);
  bool is_open() const { return file_ != nullptr; }
  int64_t samples_written() const { return written_; }
  // Silence up to sample position end (nothing if already there).
  void PadTo(int64_t end);
  void Write(std::span<const int16_t> samples);
  void Close();

 private:
  bool WriteRaw(const int16_t* samples, int64_t count);

  void* file_ = nullptr;  // SNDFILE*
  std::string path_;
  int64_t written_ = 0;
};

}  // namespace qel::platform
