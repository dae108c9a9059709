/*
 * Saves a screen snapshot as a PNG picture or as text; a failure prints one line on standard error
 * and returns false.
 */
#include "platform/shared/screen_files.h"

#include <cstdio>
#include <fstream>

#include "platform/png_io.h"

namespace qel::platform {

bool WriteScreenshot(const Snapshot& snapshot, const std::string& path) {
  if (WritePng(snapshot, path)) return true;
  std::fprintf(stderr, "qel30g8: cannot write the screenshot %s\n", path.c_str());
  return false;
}

bool WriteTextDump(const Snapshot& snapshot, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << snapshot.TextDump();
  // Closing before the test flushes the buffer, so a late write error still shows in the stream.
  out.close();
  if (out) return true;
  std::fprintf(stderr, "qel30g8: cannot write the text dump %s\n", path.c_str());
  return false;
}

}  // namespace qel::platform
