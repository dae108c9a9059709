/*
 * Starts a child process with a merged environment and waits for its end, letting the caller's
 * callback run between looks. The environment and argument arrays only point into local strings,
 * which have to stay alive until the spawn returns. A failed start becomes a sentence in *error,
 * while the way the child ended is not looked at.
 */
#include "backends/common/process_start.h"

#include <spawn.h>
#include <time.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qel::io {
namespace {

std::string StartFailure(const std::string& path, int error_number) {
  const char* why = error_number == ENOENT    ? "the file is missing"
                    : error_number == EACCES  ? "it may not be executed"
                    : error_number == ENOEXEC ? "it is not a program this system can run"
                                              : std::strerror(error_number);
  return "cannot start the title program " + path + ": " + why;
}

}  // namespace

bool RunProgramAndWait(const std::string& path, const std::vector<std::string>& extra_env,
                       const std::function<void()>& while_waiting, std::string* error) {
  // Variables named in extra_env replace inherited ones of the same name.
  std::vector<std::string> entries = extra_env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    bool replaced = false;
    for (const std::string& extra : extra_env) {
      size_t eq = extra.find('=');
      // The comparison takes in the '=', so an extra "A=1" replaces an inherited "A=2" but leaves
      // "AB=2" alone.
      if (eq != std::string::npos && entry.size() > eq &&
          entry.substr(0, eq + 1) == std::string_view(extra).substr(0, eq + 1))
        replaced = true;
    }
    if (!replaced) entries.emplace_back(entry);
  }
  std::vector<char*> envp;
  envp.reserve(entries.size() + 1);
  // These pointers go into the strings' own buffers, so entries must not change between here and
  // the spawn.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};

  pid_t pid = 0;
  // glibc reports a failed exec (missing file, no permission, not a program) as the result here.
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data());
  if (rc != 0) {
    if (error) *error = StartFailure(path, rc);
    return false;
  }
  for (;;) {
    int status = 0;
    // Without a callback this blocks; with one, WNOHANG gives 0 while the child runs.
    pid_t done = waitpid(pid, &status, while_waiting ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;  // not our child any more: nothing left to wait for
    if (done == 0) {
      while_waiting();
      timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  return true;
}

}  // namespace qel::io
