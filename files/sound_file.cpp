#include "files/sound_file.h"

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/sound_library.h"

namespace qel::io {
namespace {

// libsndfile's format for each encoding, in SoundEncoding's order.
constexpr std::array<int, 3> kSndfileFormats{
    SF_FORMAT_WAV | SF_FORMAT_PCM_16,
    SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
    SF_FORMAT_OGG | SF_FORMAT_VORBIS,
};
static_assert(kSndfileFormats.size() == kSoundFormats.size());
constexpr int kWavFormat = kSndfileFormats[size_t(SoundEncoding::kWavPcm16)];
constexpr int kRf64Format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
constexpr int64_t kBytesPerSample = 2;

SNDFILE* Handle(void* p) { return static_cast<SNDFILE*>(p); }

// libsndfile reads and writes through the output's own descriptor, so a failing write is seen
// with the system's reason (libsndfile's messages for a full disk name the wrong cause).
OutputFile& Output(void* user) { return *static_cast<OutputFile*>(user); }

sf_count_t FileLength(void* user) {
  struct stat info;
  return ::fstat(Output(user).fd(), &info) == 0 ? sf_count_t(info.st_size) : -1;
}
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  return ::lseek(Output(user).fd(), offset, whence);
}
sf_count_t Tell(void* user) { return ::lseek(Output(user).fd(), 0, SEEK_CUR); }

sf_count_t Read(void* data, sf_count_t count, void* user) {
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::read(Output(user).fd(), static_cast<char*>(data) + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Buffered: every other call flushes first. So the header goes out with the first samples, and
// a full disk fails a write rather than the opening (where libsndfile's Ogg writer leaks).
sf_count_t WriteBytes(const void* data, sf_count_t count, void* user) {
  const std::string_view bytes(static_cast<const char*>(data), size_t(count));
  return Output(user).Write(bytes) ? count : 0;
}

// Not const: libsndfile takes it by a plain pointer.
SF_VIRTUAL_IO g_descriptor_io = {FileLength, Seek, Read, WriteBytes, Tell};

}  // namespace

int SoundFileFormat(std::string_view path) {
  const SoundFormat* format = FindSoundFormat(path);
  return format ? kSndfileFormats[size_t(format->encoding)] : 0;
}

SoundFile::SoundFile(int64_t wav_limit_bytes) : wav_limit_bytes_(wav_limit_bytes) {}

SoundFile::~SoundFile() {
  if (sound_) sf_->close(Handle(sound_));
}

bool SoundFile::Open(const std::string& path, int rate_hz) {
  if (sound_) sf_->close(Handle(sound_));
  sound_ = nullptr;
  failed_ = false;
  written_ = 0;
  rate_hz_ = rate_hz;
  format_ = SoundFileFormat(path);
  if (format_ == 0) {
    file_.reset();
    std::fprintf(stderr, "qel30g8: cannot write the sound file %s: its name ends in none of %s\n",
                 path.c_str(), EndingsText(kSoundFormats).c_str());
    failed_ = true;
    return false;
  }
  std::string why;
  sf_ = LoadSoundLibrary(&why);
  if (!sf_) {
    file_.reset();
    std::fprintf(stderr,
                 "qel30g8: cannot write the sound file %s: libsndfile cannot be loaded: %s\n",
                 path.c_str(), why.c_str());
    failed_ = true;
    return false;
  }
  file_ = std::make_unique<OutputFile>();
  if (!file_->Open(path, "sound file") || !OpenSound(*file_, format_, SFM_WRITE)) {
    failed_ = true;
    file_->Abandon();
    return false;
  }
  return true;
}

bool SoundFile::OpenSound(OutputFile& file, int format, int mode) {
  SF_INFO info{};
  info.samplerate = rate_hz_;
  info.channels = 1;
  info.format = format;
  SNDFILE* sound = sf_->open_virtual(&g_descriptor_io, mode, &info, &file);
  if (!sound) {
    // Kept only when the system gave no reason first.
    file.FailBecause(sf_->strerror(nullptr));
    return false;
  }
  if (mode == SFM_WRITE) sound_ = sound;
  return true;
}

void SoundFile::Fail(const char* reason) {
  if (file_) file_->FailBecause(reason);
  failed_ = true;
  if (sound_) sf_->close(Handle(sound_));
  sound_ = nullptr;
  if (file_) file_->Abandon();  // the room it took is given back at once
}

// The WAV written so far is closed whole and its samples copied into an RF64 file, which goes on
// from there. Only runs of more than thirteen hours come here.
bool SoundFile::SwitchToRf64() {
  const int closed = sf_->close(Handle(sound_));
  sound_ = nullptr;
  if (closed != 0) {
    Fail(sf_->error_number(closed));
    return false;
  }
  auto big = std::make_unique<OutputFile>();
  if (!big->Open(file_->path(), "sound file") || !OpenSound(*big, kRf64Format, SFM_WRITE)) {
    failed_ = true;
    file_->Abandon();
    return false;
  }
  ::lseek(file_->fd(), 0, SEEK_SET);
  SF_INFO info{};
  SNDFILE* wav = sf_->open_virtual(&g_descriptor_io, SFM_READ, &info, file_.get());
  std::vector<int16_t> chunk(1 << 16);
  int64_t copied = 0;
  sf_count_t n = 0;
  while (wav && (n = sf_->read_short(wav, chunk.data(), sf_count_t(chunk.size()))) > 0 &&
         sf_->write_short(Handle(sound_), chunk.data(), n) == n) {
    copied += n;
  }
  if (wav) sf_->close(wav);
  file_ = std::move(big);  // the WAV's temporary file goes
  format_ = kRf64Format;
  if (copied != written_) {
    Fail(wav ? sf_->strerror(Handle(sound_)) : "the sound written so far could not be read back");
    return false;
  }
  return true;
}

bool SoundFile::WriteRaw(const int16_t* samples, int64_t count) {
  if (!sound_) return false;
  if (format_ == kWavFormat && (written_ + count) * kBytesPerSample > wav_limit_bytes_ &&
      !SwitchToRf64()) {
    return false;
  }
  if (sf_->write_short(Handle(sound_), samples, count) != count) {
    Fail(sf_->strerror(Handle(sound_)));
    return false;
  }
  written_ += count;
  return true;
}

void SoundFile::PadTo(int64_t end) {
  static constexpr std::array<int16_t, 4096> kSilence{};
  while (sound_ && written_ < end) {
    const int64_t n = std::min<int64_t>(end - written_, kSilence.size());
    if (!WriteRaw(kSilence.data(), n)) return;
  }
}

void SoundFile::Write(std::span<const int16_t> samples) {
  WriteRaw(samples.data(), static_cast<int64_t>(samples.size()));
}

bool SoundFile::CloseSound() {
  if (!sound_) return false;
  const int closed = sf_->close(Handle(sound_));
  sound_ = nullptr;
  if (closed != 0) {
    Fail(sf_->error_number(closed));
    return false;
  }
  return !file_->failed();
}

bool SoundFile::Close() {
  if (!CloseSound()) {
    if (file_) file_->Abandon();
    return false;
  }
  return file_->Commit();
}

std::string SoundFile::CloseUnderFreeName(std::string_view stem, std::string_view ending) {
  if (!CloseSound()) {
    if (file_) file_->Abandon();
    return "";
  }
  return CommitUnderFreeName(*file_, stem, ending);
}

}  // namespace qel::io
