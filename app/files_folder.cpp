/*
 * Settles the working folder of a run and moves the process into it. MoveToFilesFolder drives the
 * other steps: it computes a path, has PrepareFilesFolder make and fill the folder, and calls
 * chdir last, so a failed preparation leaves the process where it was started. FindLayout has to
 * come first, because its answer says whether the program is installed and which title program to
 * copy.
 */
#include "app/files_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/start_up.h"
#include "files/output_file.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0700;         // the XDG rule for the folders it makes
constexpr mode_t kTitleProgramMode = 0755;  // run by the program

// Looks at the name itself, not through a link, so a link that leads nowhere counts as taken too.
// A status that cannot be had counts as free.
bool NameIsTaken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// mkdir -p, each folder made for this user only; what stands already is left as it is.
bool MakeFolders(const fs::path& folder, std::string* error) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    // EEXIST is the usual answer for the leading parts: of /home/u/files, the parts /, /home and
    // /home/u stand already. It also comes back where a plain file has the name, hence the folder
    // check after the loop.
    if (mkdir(made.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      *error = "cannot make " + made.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  std::error_code status_error;
  if (!fs::is_directory(folder, status_error)) {
    *error = folder.string() + " is not a folder";
    return false;
  }
  return true;
}

bool CopyTitleProgram(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code size_error;
  const uintmax_t size_bytes = fs::file_size(from, size_error);
  // On an error file_size returns the largest uintmax_t, which must not become the length of a
  // string.
  std::string bytes(size_error ? 0 : size_bytes, '\0');
  std::ifstream in(from, std::ios::binary);
  if (size_error || !in.read(bytes.data(), std::streamsize(bytes.size()))) {
    *error = "cannot read the installed title program " + from.string();
    return false;
  }
  io::OutputFile out;
  if (!out.Open(to.string(), "title program", io::OutputFile::Report::kQuiet) ||
      !out.Write(bytes)) {
    *error = "cannot copy the title program to " + to.string() + ": " + out.reason();
    return false;
  }
  // The mode is set through the descriptor before the commit, so the title program does not appear
  // under its own name without its run permission; the umask does not narrow fchmod.
  if (fchmod(out.fd(), kTitleProgramMode) != 0) out.Fail(errno);
  // Never over anything: a program starting at the same moment may have put it there already.
  if (!out.CommitAsNew(to.string()) && !out.name_taken()) {
    *error = "cannot copy the title program to " + to.string() + ": " + out.reason();
    return false;
  }
  return true;
}

}  // namespace

ProgramLayout FindLayout(const fs::path& here, const fs::path& installed_builds) {
  // With here as /usr/bin and installed_builds as ../libexec/x, this gives /usr/libexec/x.
  const fs::path installed = (here / installed_builds).lexically_normal();
  std::error_code error;
  if (fs::is_regular_file(installed / kTitleFile, error))
    return {installed, installed / kTitleFile, true};
  return {here / "libexec", here / kTitleFile, false};
}

fs::path UserFilesFolder(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && fs::path(xdg_data_home).is_absolute())
    return fs::path(xdg_data_home) / "qel30g8";
  if (home && *home) return fs::path(home) / ".local/share/qel30g8";
  return {};
}

fs::path ChooseFilesFolder(const std::string& files_dir, bool installed,
                           const fs::path& user_folder) {
  if (!files_dir.empty()) return files_dir;
  return installed ? user_folder : fs::path();
}

bool PrepareFilesFolder(const fs::path& folder, const fs::path& title_program,
                        std::string* error) {
  if (!MakeFolders(folder, error)) return false;
  const fs::path title = folder / kTitleFile;
  return NameIsTaken(title) || CopyTitleProgram(title_program, title, error);
}

// The launcher hands args on to be parsed a second time, after the move. The folder of the start
// therefore travels as an argument, put right behind the program's name.
bool MoveToFilesFolder(const io::Options& options, const ProgramLayout& layout,
                       std::vector<std::string>& args) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  const fs::path user_folder = UserFilesFolder(std::getenv("XDG_DATA_HOME"), home);
  const fs::path chosen = ChooseFilesFolder(options.files_dir, layout.installed, user_folder);
  // Empty has two causes: a build's program that stays here, or an installed one for which no home
  // was found.
  if (chosen.empty()) {
    if (!layout.installed) return true;  // the build's own runs here, as it always did
    std::fputs("qel30g8: no folder for the files (HOME is not set); name one with --files-dir\n",
               stderr);
    return false;
  }
  std::error_code error;
  const fs::path started_in = fs::current_path(error);
  // An absolute chosen replaces started_in in this join. Started in /home/u, both "out" and "out/"
  // end as /home/u/out.
  fs::path folder = (started_in / chosen).lexically_normal();
  // Named without the slash that "." or "dir/" leaves.
  if (folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
  std::string reason;
  if (error) {
    reason = "cannot tell the folder it was started in: " + error.message();
  } else if (PrepareFilesFolder(folder, layout.title_program, &reason) &&
             chdir(folder.c_str()) != 0) {
    reason = "cannot enter " + folder.string() + ": " + std::strerror(errno);
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "qel30g8: %s\n", reason.c_str());
    return false;
  }
  std::fprintf(stderr, "qel30g8: files go to %s\n", folder.c_str());
  // A --paths-from given by the caller comes later and wins.
  if (options.paths_from.empty())
    args.insert(args.begin() + std::min<size_t>(1, args.size()),
                {"--paths-from", started_in.string()});
  return true;
}

}  // namespace qel
