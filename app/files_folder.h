// Which folder the program runs in, chosen by the launcher. The program runs in the folder that
// holds its title program and writes its own files there. An installed program runs in a
// per-user folder, made on first start with the installed title program copied in, or in the
// folder --files-dir names ("." for the one it is started in): never does it run a title program
// it merely finds where it is started, a downloads folder say. The build's own program stays in
// the folder it is started in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "session/command_line.h"

namespace qel {

// Where the launcher found the whole build and the title program that comes with it.
struct ProgramLayout {
  std::filesystem::path builds;         // the folder of qel30g8-window
  std::filesystem::path title_program;  // the title program built or installed with them
  bool installed = false;               // under an install prefix rather than in the build
};

// here: the launcher's own folder; installed_builds: the installed builds' folder relative to
// the installed launcher's. Installed when the installed title program is there; otherwise the
// build's layout, the builds in libexec/ beside the launcher and the title program beside it.
ProgramLayout FindLayout(const std::filesystem::path& here,
                         const std::filesystem::path& installed_builds);

// $XDG_DATA_HOME/qel30g8, or home/.local/share/qel30g8 where XDG_DATA_HOME is unset, empty or
// relative (the XDG base directory rules); empty without either. Null pointers: unset.
std::filesystem::path UserFilesFolder(const char* xdg_data_home, const char* home);

// The folder to run in instead of the working one, or empty to stay: the one --files-dir named
// (files_dir); otherwise, for an installed program, the user's.
std::filesystem::path ChooseFilesFolder(const std::string& files_dir, bool installed,
                                        const std::filesystem::path& user_folder);

// Makes the folder (with the parents it lacks, for this user only) and copies the title program
// in when nothing of its name is there. False with *error set when it cannot.
bool PrepareFilesFolder(const std::filesystem::path& folder,
                        const std::filesystem::path& title_program, std::string* error);

// All of it, for the launcher: when the run belongs in another folder, prepares it, moves there,
// names it on standard error and makes the relative file names in args (the whole command line)
// mean the folder it was started in. False, with the reason on standard error, when it cannot.
bool MoveToFilesFolder(const io::Options& options, const ProgramLayout& layout,
                       std::vector<std::string>& args);

}  // namespace qel
