#include "files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/temporary_files.h"

namespace qel::io {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kTemporaryNameTries = 100;

// "": a name that may be replaced (nothing there, or a regular file); otherwise why not.
std::string WhyNotReplaceable(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  // A file its owner made read-only stays as it is, as it would for a write into it.
  if (S_ISREG(info.st_mode))
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? "" : std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return S_ISLNK(info.st_mode) ? "a link stands there, not a regular file" : "not a regular file";
}

// The folder part of a path with its slash ("" for a name in the working folder).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The temporary file's name: beside the target, unique to this process and attempt.
std::string TemporaryName(const std::string& path, int attempt) {
  static unsigned counter = 0;
  const std::string folder = FolderOf(path);
  return folder + TemporaryFileName(path.substr(folder.size()), ::getpid(), counter++, attempt);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string_view what, Report report) {
  Abandon();
  path_ = path;
  what_ = what;
  report_ = report;
  failed_ = false;
  reason_.clear();
  name_taken_ = false;
  if (std::string why = WhyNotReplaceable(path); !why.empty()) {
    FailBecause(why);
    return false;
  }
  int error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameTries && error == EEXIST; ++attempt) {
    const std::string temp = TemporaryName(path, attempt);
    // Exclusive and never through a link: the temporary file is always a new one of our own.
    fd_ = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      // Locked while it is written, so a later start that tidies the folder leaves it alone
      // (files/temporary_files.h); the lock goes with the descriptor, even when killed.
      ::flock(fd_, LOCK_EX | LOCK_NB);
      temp_path_ = temp;
      return true;
    }
    error = errno;
  }
  const std::string folder = FolderOf(path);
  FailBecause("no file can be made in " + (folder.empty() ? "." : folder) + " (" +
              std::strerror(error) + ")");
  return false;
}

bool OutputFile::Write(std::string_view bytes) {
  if (failed() || fd_ < 0) return false;
  buffer_.append(bytes);
  return buffer_.size() < kBufferBytes || Flush();
}

int OutputFile::fd() {
  Flush();
  return fd_;
}

void OutputFile::Fail(int error_number) { FailBecause(std::strerror(error_number)); }

void OutputFile::FailBecause(const std::string& reason) {
  if (failed()) return;
  failed_ = true;
  reason_ = reason;
  if (report_ == Report::kMessage) {
    std::fprintf(stderr, "qel30g8: cannot write the %s %s: %s\n", what_.c_str(), path_.c_str(),
                 reason_.c_str());
  }
}

bool OutputFile::Flush() {
  if (failed() || fd_ < 0) return false;
  const bool ok = WriteAll(fd_, buffer_);
  buffer_.clear();
  if (!ok) Fail(errno);
  return ok;
}

bool OutputFile::Finish() {
  if (fd_ < 0) return !failed() && !temp_path_.empty();
  Flush();
  // Durable before the rename, so a crash never leaves an empty file under the target's name.
  if (!failed() && ::fsync(fd_) != 0) Fail(errno);
  if (::close(fd_) != 0 && !failed()) Fail(errno);
  fd_ = -1;
  return !failed();
}

bool OutputFile::Commit() {
  if (Finish()) {
    // Looked at again: something else may have been put there while the output was made.
    if (std::string why = WhyNotReplaceable(path_); !why.empty()) {
      FailBecause(why);
    } else if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
      Fail(errno);
    } else {
      temp_path_.clear();
      return true;
    }
  }
  Abandon();
  return false;
}

bool OutputFile::CommitAsNew(const std::string& path) {
  name_taken_ = false;
  if (Finish()) {
    path_ = path;
#ifdef RENAME_NOREPLACE
    int result =
        ::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
#else
    // A C library without that kind of rename (the web build's, whose file system has no links
    // either): the folder is the page's own, so looking first races with nobody.
    struct stat info;
    const bool taken = ::lstat(path.c_str(), &info) == 0;
    if (taken) errno = EEXIST;
    int result = taken ? -1 : std::rename(temp_path_.c_str(), path.c_str());
#endif
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that kind of rename: a hard link is just as exclusive.
      result = ::link(temp_path_.c_str(), path.c_str());
      if (result == 0) ::unlink(temp_path_.c_str());
    }
    if (result == 0) {
      temp_path_.clear();
      return true;
    }
    if (errno == EEXIST) {
      name_taken_ = true;  // the finished temporary file stays for the next name
      return false;
    }
    Fail(errno);
  }
  Abandon();
  return false;
}

void OutputFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  Remove();
  buffer_.clear();
}

void OutputFile::Remove() {
  // Only our own temporary file is ever removed, never what stands at the target.
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

bool WriteWholeFile(const std::string& path, std::string_view what, std::string_view bytes,
                    OutputFile::Report report) {
  OutputFile file;
  return file.Open(path, what, report) && file.Write(bytes) && file.Commit();
}

bool WriteWholeFile(const std::string& path, std::string_view what, std::span<const uint8_t> bytes,
                    OutputFile::Report report) {
  return WriteWholeFile(path, what,
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        report);
}

std::string NumberedName(std::string_view stem, int number, std::string_view ending) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return std::string(stem) + "-" + digits + std::string(ending);
}

std::string CommitUnderFreeName(OutputFile& file, std::string_view stem, std::string_view ending) {
  for (int number = 0; number <= kLastNumberedName; ++number) {
    std::string name = NumberedName(stem, number, ending);
    if (file.CommitAsNew(name)) return name;
    if (!file.name_taken()) return "";
  }
  file.FailBecause("every name from " + NumberedName(stem, 0, ending) + " to " +
                   NumberedName(stem, kLastNumberedName, ending) + " is taken");
  file.Abandon();
  return "";
}

}  // namespace qel::io
