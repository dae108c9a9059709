#include "tests/support/run_program.h"

namespace qel::test {

namespace fs = std::filesystem;

fs::path ProgramPath() { return fs::path(QEL_OUTPUT_DIR) / "qel30g8"; }
fs::path TitleProgramPath() { return fs::path(QEL_OUTPUT_DIR) / "QELTITLE.EXE"; }

WorkFolder::WorkFolder(bool with_title_program) {
  if (with_title_program) fs::copy_file(TitleProgramPath(), path() / "QELTITLE.EXE");
}

RunResult WorkFolder::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, path());
}

RunResult WorkFolder::RunUnprivileged(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                "--clear-groups", ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, path());
}

}  // namespace qel::test
