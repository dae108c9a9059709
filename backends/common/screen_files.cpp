/*
 * Hands a captured screen to the file writers, with the words naming the kind of output, and
 * returns their result.
 */
#include "backends/common/screen_files.h"

#include "files/output_file.h"
#include "machine/screen_png.h"

namespace qel::io {

bool WriteScreenshot(const Snapshot& snapshot, const std::string& path) {
  return WritePng(snapshot, path, "screenshot");
}

bool WriteTextDump(const Snapshot& snapshot, const std::string& path) {
  return WriteWholeFile(path, "text dump", snapshot.TextDump());
}

}  // namespace qel::io
