/*
 * Writes 16-bit mono samples through libsndfile in an encoding chosen by the path's ending. PadTo
 * and Write both go through WriteRaw, which counts the samples so that PadTo knows its position.
 * They do nothing while no file is open. The first short write reports the error and closes the
 * file, so later samples are dropped without further messages.
 */
#include "platform/sound/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace qel::platform {
namespace {

struct Ending {
  std::string_view ending;
  int format;
};
constexpr std::array<Ending, 3> kEndings{{
    {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
}};

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
    // tolower is undefined for negative values other than EOF, so bytes above 127 in a path are
    // made unsigned first.
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

SNDFILE* Handle(void* p) { return static_cast<SNDFILE*>(p); }

}  // namespace

int SoundFileFormat(std::string_view path) {
  for (const Ending& e : kEndings) {
    if (EndsWithIgnoringCase(path, e.ending)) return e.format;
  }
  return kEndings[0].format;
}

SoundFile::~SoundFile() { Close(); }

bool SoundFile::Open(const std::string& path, int rate_hz) {
  Close();
  SF_INFO info{};
  info.samplerate = rate_hz;
  info.channels = 1;
  info.format = SoundFileFormat(path);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "qel30g8: cannot write the sound file %s: %s\n", path.c_str(),
                 sf_strerror(nullptr));
    return false;
  }
  // A WAV header kept current means a run that is cut short still leaves a playable file.
  // (Only WAV: the Ogg writer loses its frame count under this setting.)
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  }
  file_ = f;
  path_ = path;
  // Positions count from the start of the current file, so a reopened object begins again at 0.
  written_ = 0;
  return true;
}

bool SoundFile::WriteRaw(const int16_t* samples, int64_t count) {
  if (!file_) return false;
  if (sf_write_short(Handle(file_), samples, count) != count) {
    // The message belongs to the handle, so it must be fetched before sf_close frees it.
    std::fprintf(stderr, "qel30g8: writing the sound file %s failed: %s\n", path_.c_str(),
                 sf_strerror(Handle(file_)));
    sf_close(Handle(file_));
    file_ = nullptr;
    return false;
  }
  written_ += count;
  return true;
}

void SoundFile::PadTo(int64_t end) {
  static constexpr std::array<int16_t, 4096> kSilence{};
  while (file_ && written_ < end) {
    // Long gaps go out in blocks: 10000 missing samples become 4096, 4096 and 1808.
    const int64_t n = std::min<int64_t>(end - written_, kSilence.size());
    if (!WriteRaw(kSilence.data(), n)) return;
  }
}

void SoundFile::Write(std::span<const int16_t> samples) {
  WriteRaw(samples.data(), static_cast<int64_t>(samples.size()));
}

void SoundFile::Close() {
  if (file_) sf_close(Handle(file_));
  file_ = nullptr;
}

}  // namespace qel::platform
