// The sound files the program writes, by the name's ending. The command line checks a name
// against this table; the sound file writes by it.
#pragma once

#include <array>
#include <string_view>

#include "files/file_endings.h"

namespace qel::io {

enum class SoundEncoding { kWavPcm16, kFlacPcm16, kOggVorbis };

struct SoundFormat {
  std::string_view ending;
  SoundEncoding encoding;
};

inline constexpr std::array<SoundFormat, 3> kSoundFormats{{
    {".wav", SoundEncoding::kWavPcm16},
    {".flac", SoundEncoding::kFlacPcm16},
    {".ogg", SoundEncoding::kOggVorbis},
}};

// The format for a file name (the ending in any case), or nullptr.
inline const SoundFormat* FindSoundFormat(std::string_view path) {
  return FindByEnding(kSoundFormats, path);
}

}  // namespace qel::io
