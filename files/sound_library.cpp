#include "files/sound_library.h"

#include <dlfcn.h>

namespace qel::io {
namespace {

struct Loaded {
  SoundLibrary library{};
  std::string error;  // empty when loaded
};

// The loader's last error, or what was looked for where it has none.
std::string LoaderError(const char* looked_for) {
  const char* error = ::dlerror();
  return error ? error : std::string("no ") + looked_for;
}

template <typename Function>
bool Find(void* handle, const char* name, Function* function, std::string* error) {
  *function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (!*function) *error = LoaderError(name);
  return *function != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // By the SONAME of the libsndfile the build found (files/CMakeLists.txt): the same ABI.
  void* handle = ::dlopen(QEL_SOUND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    loaded.error = LoaderError(QEL_SOUND_LIBRARY);
    return loaded;
  }
  SoundLibrary& f = loaded.library;
  std::string* e = &loaded.error;
  const bool found = Find(handle, "sf_open_virtual", &f.open_virtual, e) &&
                     Find(handle, "sf_close", &f.close, e) &&
                     Find(handle, "sf_strerror", &f.strerror, e) &&
                     Find(handle, "sf_error_number", &f.error_number, e) &&
                     Find(handle, "sf_read_short", &f.read_short, e) &&
                     Find(handle, "sf_write_short", &f.write_short, e);
  if (!found) ::dlclose(handle);
  return loaded;
}

}  // namespace

const SoundLibrary* LoadSoundLibrary(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace qel::io
