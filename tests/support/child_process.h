// Starting other programs from tests: the program under test and the tools around it (Xvfb,
// xdotool, ffprobe). Output goes to files, never to a pipe that could fill up.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

struct RunResult {
  int exit_status = -1;  // 128 + the signal for a killed process; -1 when it did not start
  std::string out;       // standard output
  std::string err;       // standard error
};

// The environment of this process, as "NAME=value" entries.
std::vector<std::string> OwnEnvironment();

// Polls until done() or timeout_s passes; returns done()'s last answer. The default is patient:
// a loaded two-core machine can be slow to start a display, a window or a drawing.
bool PollUntil(const std::function<bool()>& done, double timeout_s = 60);

// A child process with its output in files, killed when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Kill(); }

  // args[0] is looked for on the PATH. folder empty: this process's working folder; out_path and
  // err_path empty: /dev/null. extra_fd is passed on as descriptor 3 (or -1); in_fd is its
  // standard input (-1: /dev/null).
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::filesystem::path& folder, const std::filesystem::path& out_path,
             const std::filesystem::path& err_path, int extra_fd = -1, int in_fd = -1);
  bool Running();
  pid_t pid() const { return pid_; }
  // The exit status, or nullopt when the process still runs after timeout_s.
  std::optional<int> Wait(double timeout_s);
  void Kill();
  void Signal(int signal_number);
  // Asks the process to end (it tidies up, as Xvfb removes its lock file), then makes it.
  void Stop();

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

// Runs a program to its end in folder (no standard input), with env (empty: this process's
// environment); killed after timeout_s. Its output is kept beside the folder, which may be
// read-only for the program.
RunResult RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& folder,
                   const std::vector<std::string>& env = {}, double timeout_s = 600);

}  // namespace qel::test
