/*
 * Classifies a path with stat, opens it only if it looks regular, then asks the open descriptor
 * again, so the size reported is that of the file actually opened.
 */
#include "files/file_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>

namespace qel::io {

FileCheck CheckFileAt(const std::string& path) {
  FileCheck check;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    // stat follows links, so a dangling link counts as missing; a path leading through a regular
    // file (ENOTDIR) counts as unreadable.
    check.kind = errno == ENOENT ? FileCheck::Kind::kMissing : FileCheck::Kind::kUnreadable;
    check.error = errno;
    return check;
  }
  if (S_ISDIR(info.st_mode)) check.kind = FileCheck::Kind::kFolder;
  if (!S_ISREG(info.st_mode)) {
    if (!S_ISDIR(info.st_mode)) check.kind = FileCheck::Kind::kOther;
    return check;
  }
  // Readable, and still a regular file once open (the name may have changed meanwhile).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    check.kind = FileCheck::Kind::kUnreadable;
    check.error = errno;
    return check;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    check.kind = FileCheck::Kind::kOther;
  } else {
    check.kind = FileCheck::Kind::kRegular;
    check.size_bytes = info.st_size;
  }
  ::close(fd);
  return check;
}

// Removes a link itself, not its target.
bool RemoveFileName(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace qel::io
