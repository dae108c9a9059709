/*
 * Opens the path once, then checks and reads through that one descriptor, so the file whose type
 * was checked is the file that is read.
 */
#include "files/input_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace qel::io {

std::string ReadInputText(const std::string& path, size_t max_bytes, std::string* text) {
  text->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("cannot read it: ") + std::strerror(errno);
  std::string why;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why = std::string("cannot read it: ") + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
  } else {
    text->resize(max_bytes + 1);
    size_t got = 0;
    // A read may give fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    while (got < text->size()) {
      const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = std::string("cannot read it: ") + std::strerror(errno);
      // Zero is the end of the file. After an error the bytes already read stay in *text, so the
      // returned reason must be looked at first.
      if (n <= 0) break;
      got += size_t(n);
    }
    text->resize(got);
  }
  ::close(fd);
  return why;
}

}  // namespace qel::io
