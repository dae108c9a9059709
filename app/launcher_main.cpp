// qel30g8 as started: the launcher, and the program built without a window. A headless run
// without a video needs neither the window nor the video libraries, and loading them would take
// longer than the whole start of such a run, so this program, built without them (nor RtMidi:
// live MIDI out is the whole program's), makes it itself; starting another program for it would
// cost as much again. Every other run (and a bad command line) goes to the whole program
// (ChooseNativeBuild), in libexec/ beside this one in the build, in the libexec folder of the
// prefix when installed, which takes this process's place with the same arguments. Either runs in
// the folder app/files_folder.h chooses. --help and --version it answers at once.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files_folder.h"
#include "app/native_program.h"
#include "session/backend_choice.h"
#include "session/information_text.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<qel::io::Options> options = qel::io::ParseCommandLine(argc, argv, &error);
  if (options && qel::io::AnsweredAtOnce(options->action))
    return qel::io::AnswerAtOnce(options->action);
  const bool light = qel::io::ChooseNativeBuild(options) == qel::io::NativeBuild::kHeadless;
  std::error_code failed;
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", failed);
  const qel::ProgramLayout layout = qel::FindLayout(here.parent_path(), QEL_INSTALLED_BUILDS);
  std::vector<std::string> args(argv, argv + argc);
  if (options && !qel::MoveToFilesFolder(*options, layout, args)) return 1;
  std::vector<char*> arg_pointers;
  arg_pointers.reserve(args.size() + 1);
  for (std::string& arg : args) arg_pointers.push_back(arg.data());
  arg_pointers.push_back(nullptr);
  if (light) return qel::RunNativeProgram(int(args.size()), arg_pointers.data());
  const std::string program = (layout.builds / "qel30g8-window").string();
  execv(program.c_str(), arg_pointers.data());
  std::fprintf(stderr, "qel30g8: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
