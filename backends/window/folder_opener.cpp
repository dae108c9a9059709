#include "backends/window/folder_opener.h"

#include <fcntl.h>
#include <spawn.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace qel::io {
namespace {

constexpr char kOpener[] = "xdg-open";

// xdg-open's own exit statuses.
constexpr std::array<std::pair<int, const char*>, 4> kOpenerStatuses = {{
    {1, "it did not understand its command line"},
    {2, "the folder is not there"},
    {3, "no program to open a folder with was found"},
    {4, "the file manager could not open it"},
}};

// Why an opener that ended so failed; empty when it did not.
std::string FailureOf(int wait_status) {
  if (WIFSIGNALED(wait_status))
    return std::string(kOpener) + " was ended by signal " + std::to_string(WTERMSIG(wait_status));
  const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 0;
  if (status == 0) return {};
  std::string why = std::string(kOpener) + " ended with status " + std::to_string(status);
  for (const auto& [code, meaning] : kOpenerStatuses)
    if (code == status) why += std::string(" (") + meaning + ")";
  return why;
}

}  // namespace

bool FolderOpener::Open(const std::string& folder, std::string* error) {
  std::string program = kOpener, argument = folder;
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing of the window's: no input, none of its files, and the file manager it may start,
  // which writes warnings for as long as it runs, kept off the program's standard error.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A group of its own: Ctrl+C at the terminal ends the session, not the file manager.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, kOpener, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = rc == ENOENT ? std::string(kOpener) + " is not installed (it comes with xdg-utils)"
                          : std::string("cannot start ") + kOpener + ": " + std::strerror(rc);
    return false;
  }
  running_.push_back({pid, folder});
  return true;
}

std::vector<FolderOpener::Failure> FolderOpener::TakeFailures() {
  std::vector<Failure> failures;
  std::erase_if(running_, [&](const Opening& opening) {
    int status = 0;
    const pid_t done = waitpid(opening.pid, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return false;  // still running
    if (done == opening.pid) {
      std::string why = FailureOf(status);
      if (!why.empty()) failures.push_back({opening.folder, std::move(why)});
    }
    return true;
  });
  return failures;
}

}  // namespace qel::io
