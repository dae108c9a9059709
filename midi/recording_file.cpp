#include "midi/recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace qel::io {
namespace {

constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool WriteAllAt(int fd, std::string_view bytes, int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
    offset += n;
  }
  return true;
}

// Ours when it is still an empty regular file and no other program holds it. The lock lasts as
// long as the file is open, so a second program looking at the same empty name finds it taken.
bool Own(int fd) {
  // A file system without locks leaves the exclusive create alone to keep programs apart.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

}  // namespace

RecordingFile::~RecordingFile() { Close(); }

RecordingFile::Claim RecordingFile::Open(const std::string& path) {
  Close();
  // A name removed between the looks below is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) return Claim::kFailed;
    const bool made_here = fd >= 0;
    if (fd < 0) {
      // Something stands there. Only an empty regular file is free; anything else is not even
      // opened (opening a device or a FIFO can have effects of its own).
      struct stat info;
      if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) continue;
        return Claim::kTaken;
      }
      if (!S_ISREG(info.st_mode) || info.st_size != 0) return Claim::kTaken;
      fd = ::open(path.c_str(), kOpenFlags);
      if (fd < 0) {
        if (errno == ENOENT) continue;
        return Claim::kTaken;  // a link put there meanwhile, or someone else's file
      }
    }
    if (!Own(fd)) {
      ::close(fd);
      return Claim::kTaken;
    }
    fd_ = fd;
    path_ = path;
    made_here_ = made_here;
    body_bytes_ = 0;
    closing_.clear();
    return Claim::kClaimed;
  }
  return Claim::kFailed;
}

bool RecordingFile::Append(std::string_view text, std::string_view closing) {
  if (fd_ < 0) return false;
  std::string bytes(text);
  bytes.append(closing);
  if (WriteAllAt(fd_, bytes, body_bytes_)) {
    const bool shorter = bytes.size() < closing_.size();
    body_bytes_ += int64_t(text.size());
    closing_ = closing;
    // A closing shorter than the one it replaces must not leave a tail of the old one.
    if (shorter && ::ftruncate(fd_, body_bytes_ + int64_t(closing_.size())) != 0) Close();
    return fd_ >= 0;
  }
  // Put the old closing back where it was: those bytes had room before.
  if (!WriteAllAt(fd_, closing_, body_bytes_) ||
      ::ftruncate(fd_, body_bytes_ + int64_t(closing_.size())) != 0) {
    Close();
  }
  return false;
}

std::optional<std::string> RecordingFile::Contents() const {
  if (fd_ < 0) return std::nullopt;
  std::string data(size_t(body_bytes_) + closing_.size(), '\0');
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += size_t(n);
  }
  return data;
}

void RecordingFile::CloseAndRemoveIfUnwritten() {
  if (fd_ >= 0 && made_here_ && body_bytes_ == 0 && closing_.empty()) {
    // Only the file still at the name, still empty: a name changed meanwhile is left alone.
    struct stat held, named;
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino && named.st_size == 0)
      ::unlink(path_.c_str());
  }
  Close();
}

void RecordingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace qel::io
