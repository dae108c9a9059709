/*
 * Replaces a file by writing a temporary neighbour and renaming it over the target.
 */
#include "platform/sound/whole_file.h"

#include <cstdio>

namespace qel::platform {

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temp_path = path + ".tmp";
  // A leftover temporary file would make the exclusive open below fail.
  std::remove(temp_path.c_str());
  std::FILE* f = std::fopen(temp_path.c_str(), "wbx");  // never through an existing file
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands before "&& ok" so that flush and close run even after a failed write.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp_path.c_str(), path.c_str()) != 0) {
    std::remove(temp_path.c_str());
    return false;
  }
  return true;
}

}  // namespace qel::platform
