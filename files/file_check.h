// Looking at a file the program reads: what stands at the name, and its length, without opening
// anything that is not a regular file (a FIFO would wait for ever, a device may act on an open).
#pragma once

#include <cstdint>
#include <string>

namespace qel::io {

struct FileCheck {
  enum class Kind { kMissing, kRegular, kFolder, kOther, kUnreadable };
  Kind kind = Kind::kMissing;
  int64_t size_bytes = 0;  // of a regular file
  int error = 0;           // the system's error number when unreadable
};

// Follows links, as running the file would.
FileCheck CheckFileAt(const std::string& path);

// Removes the name when it is not a folder (never a folder, whatever it holds).
bool RemoveFileName(const std::string& path);

}  // namespace qel::io
