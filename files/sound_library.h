// libsndfile, loaded the first time a sound file is written rather than at every start: with the
// codecs it brings it would be most of the libraries a run maps, and most runs write no sound.
#pragma once

#include <sndfile.h>

#include <string>

namespace qel::io {

// The functions the sound file calls, each of the type its declaration gives it.
struct SoundLibrary {
  decltype(&sf_open_virtual) open_virtual;
  decltype(&sf_close) close;
  decltype(&sf_strerror) strerror;
  decltype(&sf_error_number) error_number;
  decltype(&sf_read_short) read_short;
  decltype(&sf_write_short) write_short;
};

// Loaded once, kept to the end of the process; nullptr when it cannot be loaded, with *error
// saying why (the loader's own words: which file, and what was wrong with it).
const SoundLibrary* LoadSoundLibrary(std::string* error);

}  // namespace qel::io
