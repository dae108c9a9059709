/*
 * Starts programs with posix_spawnp, follows them with waitpid and collects their output from
 * files. A nonzero pid_ means a child not yet reaped: Start sets it, and Running or Kill clears it
 * once waitpid has taken the child. Wait polls Running, Stop goes through Wait and Kill, and
 * RunToEnd strings these together for one whole run.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/files.h"

extern char** environ;

namespace qel::test {

namespace fs = std::filesystem;

std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  return env;
}

// done is asked before the clock is read, so even a timeout of 0 gets one look. The naps run 0.5,
// 1, 2, 4, 8, 16, 32 and then 50 ms.
bool PollUntil(const std::function<bool()>& done, double timeout_s) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Short naps first, so a quick answer is seen at once; then no busier than 20 looks a second.
  std::chrono::microseconds nap(500);
  for (;;) {
    if (done()) return true;
    if (std::chrono::duration<double>(Clock::now() - start).count() > timeout_s) return false;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(50'000));
  }
}

bool ChildProcess::Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const fs::path& folder, const fs::path& out_path,
                         const fs::path& err_path, int extra_fd, int in_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  auto output = [&](int fd, const fs::path& path) {
    if (path.empty())
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    else
      posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
  };
  output(1, out_path);
  output(2, err_path);
  if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
  // The actions run in the child in the order added, so relative output paths are opened before
  // the change of folder and count from this process's folder.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn leaves the pid unspecified; 0 keeps Kill and Signal from reaching some other
  // process.
  if (rc != 0) pid_ = 0;
  return rc == 0;
}

bool ChildProcess::Running() {
  if (pid_ == 0) return false;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once, when it reaps it. An exit
  // with 3 is kept as 3, a death by SIGKILL (9) as 137.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  pid_ = 0;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::optional<int> ChildProcess::Wait(double timeout_s) {
  if (!PollUntil([this] { return !Running(); }, timeout_s)) return std::nullopt;
  return status_;
}

void ChildProcess::Kill() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGKILL);
  // Reaps the child so that no zombie stays; status_ is left as it was.
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ != 0) ::kill(pid_, signal_number);
}

void ChildProcess::Stop() {
  if (pid_ != 0) ::kill(pid_, SIGTERM);
  // A child that ends within 10 s is reaped here, and Kill then finds pid_ at 0 and does nothing.
  Wait(10);
  Kill();
}

RunResult RunToEnd(const std::vector<std::string>& args, const fs::path& folder,
                   const std::vector<std::string>& env, double timeout_s) {
  static std::atomic<int> counter{0};  // runs at the same time each have their own files
  const std::string stem = folder.string() + ".run-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++);
  const fs::path out_path = stem + ".stdout", err_path = stem + ".stderr";
  RunResult result;
  ChildProcess child;
  if (child.Start(args, env.empty() ? OwnEnvironment() : env, folder, out_path, err_path)) {
    // A run that times out gives -1 too, and what it wrote until then is still read below.
    result.exit_status = child.Wait(timeout_s).value_or(-1);
    child.Kill();
  }
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  std::error_code ignored;
  fs::remove(out_path, ignored);
  fs::remove(err_path, ignored);
  return result;
}

}  // namespace qel::test
