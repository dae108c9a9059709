// A sound file written as the run goes, through libsndfile (loaded when the first one opens,
// files/sound_library.h): 44100 Hz, 16-bit mono. The format follows the file name's ending
// (files/sound_formats.h): .wav (16-bit PCM), .flac, .ogg (Vorbis); a name with any other ending
// is refused, and where libsndfile cannot be loaded every sound file fails. A WAV that outgrows
// the 32-bit sizes of its header becomes RF64. The file is an output like any other: made beside
// its name and put there whole when closed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "files/sound_formats.h"

namespace qel::io {

struct SoundLibrary;

// The libsndfile format for a file name (major type and encoding); 0 for an unknown ending.
int SoundFileFormat(std::string_view path);

class SoundFile {
 public:
  // The most sample data a WAV header can describe (its sizes are 32-bit, counted with the
  // header); a little room is left for the header itself.
  static constexpr int64_t kWavLimit_bytes = 0xFFFFFFFFLL - 4096;

  // wav_limit_bytes: where a WAV turns into RF64 (tests make it small).
  explicit SoundFile(int64_t wav_limit_bytes = kWavLimit_bytes);
  ~SoundFile();  // a file never closed is abandoned
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // On failure says so in one line on standard error (which file, and why) and stays closed.
  bool Open(const std::string& path, int rate_hz);
  bool is_open() const { return sound_ != nullptr; }
  bool failed() const { return failed_; }
  int64_t samples_written() const { return written_; }
  // Silence up to sample position end (nothing if already there).
  void PadTo(int64_t end);
  void Write(std::span<const int16_t> samples);
  // Completes the file and puts it under its name; false (said on standard error, the name left
  // as it was) when any part of it failed.
  bool Close();
  // The same under the first free name stem-000.ending .. stem-999.ending; the name used, or ""
  // when it failed.
  std::string CloseUnderFreeName(std::string_view stem, std::string_view ending);

 private:
  bool WriteRaw(const int16_t* samples, int64_t count);
  bool OpenSound(OutputFile& file, int format, int mode);
  bool SwitchToRf64();
  bool CloseSound();
  void Fail(const char* reason);

  int64_t wav_limit_bytes_;
  std::unique_ptr<OutputFile> file_;
  const SoundLibrary* sf_ = nullptr;  // loaded by the first Open
  void* sound_ = nullptr;             // SNDFILE*
  int format_ = 0;
  int rate_hz_ = 0;
  bool failed_ = false;
  int64_t written_ = 0;
};

}  // namespace qel::io
