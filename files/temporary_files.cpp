/*
 * Builds the names of temporary files and removes those whose writer is gone. Each name carries
 * its writer's process id: a scan of a folder parses it back, asks whether that process lives and,
 * if not, tries the file's lock before removing the name. Building and parsing must change
 * together, or left-over files are no longer recognised.
 */
#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>

namespace qel::io {
namespace {

constexpr std::string_view kEnding = ".tmp";

// A number as the name writes it: decimal digits, no sign, no leading zero.
std::optional<uint64_t> Number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for 64 bits sets error; in "12x" end stops at the x. Both are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Signal 0 delivers nothing and only tests the pid. A failure such as EPERM still means that a
// process exists, so only ESRCH counts as gone.
bool ProcessLives(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes name when it is still the file looked at and no process holds it locked (its writer
// would, while it writes).
bool RemoveUnlocked(int folder_fd, const char* name, const struct stat& seen) {
  const int fd = ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  // Device and inode are compared because the name may have come to stand for another file since
  // it was looked at. The lock is tried without waiting; a held one leaves the file in place.
  const bool removed = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
                       opened.st_ino == seen.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::unlinkat(folder_fd, name, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

// For "shot.png", pid 42, counter 0 and attempt 3 this gives ".shot.png.42-0-3.tmp".
std::string TemporaryFileName(std::string_view name, pid_t pid, unsigned counter, int attempt) {
  return "." + std::string(name) + "." + std::to_string(pid) + "-" + std::to_string(counter) + "-" +
         std::to_string(attempt) + std::string(kEnding);
}

std::optional<pid_t> WriterOfTemporaryFile(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kEnding)) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kEnding.size());
  // NAME may hold dots and dashes of its own; the numbers are what follows its last dot.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view numbers = name.substr(dot + 1);
  const size_t first_dash = numbers.find('-'), last_dash = numbers.rfind('-');
  // Equal positions mean a single dash, so fewer than three numbers. A further dash, as in
  // "42-0-1-3", leaves "0-1" in the middle, which Number refuses.
  if (first_dash == std::string_view::npos || first_dash == last_dash) return std::nullopt;
  const std::optional<uint64_t> pid = Number(numbers.substr(0, first_dash));
  if (!Number(numbers.substr(first_dash + 1, last_dash - first_dash - 1)) ||
      !Number(numbers.substr(last_dash + 1)) || !pid || *pid == 0 ||
      *pid > uint64_t(std::numeric_limits<pid_t>::max()))
    return std::nullopt;
  return pid_t(*pid);
}

// A pid since reused by another process counts as living, so such a file is kept.
bool IsLeftOver(const FoundFile& file, uid_t user,
                const std::function<bool(pid_t)>& process_lives) {
  const std::optional<pid_t> writer = WriterOfTemporaryFile(file.name);
  return writer && file.type == S_IFREG && file.owner == user && !process_lives(*writer);
}

std::vector<std::string> RemoveLeftOverFiles(const std::string& folder) {
  std::vector<std::string> removed;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return removed;
  // This descriptor belongs to listing and is closed by closedir.
  const int folder_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    struct stat info;
    if (!WriterOfTemporaryFile(entry->d_name) ||
        ::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    const FoundFile found{entry->d_name, info.st_mode & S_IFMT, info.st_uid};
    if (IsLeftOver(found, ::geteuid(), ProcessLives) &&
        RemoveUnlocked(folder_fd, entry->d_name, info))
      removed.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(listing);
  return removed;
}

}  // namespace qel::io
