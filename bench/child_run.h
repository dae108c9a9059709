// Starting the program as a process of its own, as a user does, for the benchmarks that measure
// it whole.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace qel::bench {

struct ChildRun {
  int wait_status = -1;  // as waitpid gives it; -1 when the process did not start
  double cpu_s = 0;      // user + system
  double wall_s = 0;
  double peak_memory_mib = 0;  // the largest resident set the process had
  bool ended_well() const { return wait_status == 0; }
};

// The output folder of the program to measure: the one QEL_BENCH_PROGRAM_DIR names (another build,
// another version, measured side by side with this one), or else built_with.
inline std::string ProgramDir(const std::string& built_with) {
  const char* other = std::getenv("QEL_BENCH_PROGRAM_DIR");
  return other && *other ? other : built_with;
}

// Runs args[0] (a path) in folder with this process's environment plus extra_env, its output
// thrown away, and waits for its end.
inline ChildRun RunChild(std::vector<std::string> args, const std::string& folder,
                         std::vector<std::string> extra_env = {}) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : extra_env) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.wait_status = status;
      run.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
      run.peak_memory_mib = double(usage.ru_maxrss) / 1024.0;  // given in KiB
    }
  }
  run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace qel::bench
