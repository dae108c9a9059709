#include "tests/support/run_program.h"

#include <algorithm>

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

RunResult WorkFolder::Run(const std::vector<std::string>& args,
                          const std::vector<std::string>& env) const {
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> whole = env;
  for (const std::string& entry : OwnEnvironment()) {
    const bool replaced = std::any_of(
        env.begin(), env.end(), [&](const std::string& e) { return name_of(e) == name_of(entry); });
    if (!replaced) whole.push_back(entry);
  }
  std::vector<std::string> argv{ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, path(), whole);
}

namespace {

// The program where the unprivileged user can reach it: the build may lie under a folder only its
// owner may enter (a clone in a private temporary folder), so a copy in a folder anybody may enter,
// made once and removed at exit.
const fs::path& UnprivilegedProgramPath() {
  static const TempFolder copy;
  static const fs::path path = [] {
    const fs::path out = ProgramPath().parent_path();
    fs::copy(out / "qel30g8", copy / "qel30g8");
    fs::copy(out / "libexec", copy / "libexec", fs::copy_options::recursive);
    const fs::perms enterable = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
    fs::permissions(copy.path(), enterable);
    fs::permissions(copy / "libexec", enterable);
    return copy / "qel30g8";
  }();
  return path;
}

}  // namespace

RunResult WorkFolder::RunUnprivileged(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                "--clear-groups", UnprivilegedProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, path());
}

}  // namespace qel::test
