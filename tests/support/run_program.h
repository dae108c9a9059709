// Runs the real program headless in a fresh temporary folder, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::test {

struct RunResult {
  int exit_status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A temporary working folder, removed with the object; holds a copy of the title program unless
// told otherwise.
class WorkFolder {
 public:
  explicit WorkFolder(bool with_title_program = true);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Runs qel30g8 with these arguments in the folder.
  RunResult Run(const std::vector<std::string>& args) const;
  // The same as an unprivileged user (uid and gid 65534), for permission faults that root would
  // not see.
  RunResult RunUnprivileged(const std::vector<std::string>& args) const;
  // Runs another program (found on the PATH) in the folder: ffprobe, ffmpeg.
  RunResult RunTool(const std::vector<std::string>& argv) const { return Spawn(argv); }
  std::string Read(const std::string& name) const;

 private:
  RunResult Spawn(const std::vector<std::string>& argv) const;
  std::filesystem::path path_;
};

// Lines of a text file's content.
std::vector<std::string> Lines(const std::string& text);

std::filesystem::path ProgramPath();       // the built qel30g8
std::filesystem::path TitleProgramPath();  // the built QELTITLE.EXE

}  // namespace qel::test
