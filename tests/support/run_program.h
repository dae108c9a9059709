// Runs the real program headless in a fresh temporary folder, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace qel::test {

// A temporary working folder for a run, removed with the object; holds a copy of the title
// program unless told otherwise.
class WorkFolder : public TempFolder {
 public:
  explicit WorkFolder(bool with_title_program = true);
  // Runs qel30g8 with these arguments in the folder.
  RunResult Run(const std::vector<std::string>& args) const;
  // The same with these "NAME=value" entries in its environment, in place of this process's own
  // of those names.
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env) const;
  // The same as an unprivileged user (uid and gid 65534), for permission faults that root would
  // not see.
  RunResult RunUnprivileged(const std::vector<std::string>& args) const;
  // Runs another program (found on the PATH) in the folder: ffprobe, ffmpeg.
  RunResult RunTool(const std::vector<std::string>& argv) const { return RunToEnd(argv, path()); }
};

std::filesystem::path ProgramPath();       // the built qel30g8
std::filesystem::path TitleProgramPath();  // the built QELTITLE.EXE

}  // namespace qel::test
