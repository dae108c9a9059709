#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qel::test {

namespace fs = std::filesystem;

fs::path ProgramPath() { return fs::path(QEL_OUTPUT_DIR) / "qel30g8"; }
fs::path TitleProgramPath() { return fs::path(QEL_OUTPUT_DIR) / "QELTITLE.EXE"; }

WorkFolder::WorkFolder(bool with_title_program) {
  std::string pattern = (fs::temp_directory_path() / "qel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (with_title_program) fs::copy_file(TitleProgramPath(), path_ / "QELTITLE.EXE");
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string WorkFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

RunResult WorkFolder::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv);
}

RunResult WorkFolder::RunUnprivileged(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                "--clear-groups", ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv);
}

RunResult WorkFolder::Spawn(const std::vector<std::string>& args) const {
  // Output goes beside the folder, which may be read-only for the program; runs at the same time
  // each have their own.
  static std::atomic<int> runs{0};
  const std::string stem = path_.string() + "." + std::to_string(runs++);
  const fs::path out_path = stem + ".stdout", err_path = stem + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, path_.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return result;
}

}  // namespace qel::test
