// The temporary files outputs are made in, by name, and the tidying of those a run left behind
// when it was cut off (SIGKILL, a power cut) before it could finish or remove them.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::io {

// The temporary file of the output named name: hidden, and naming the process that writes it,
// ".NAME.PID-COUNTER-ATTEMPT.tmp".
std::string TemporaryFileName(std::string_view name, pid_t pid, unsigned counter, int attempt);
// The process a name of that form names; nullopt for any other name.
std::optional<pid_t> WriterOfTemporaryFile(std::string_view name);

// What stands at a name in a folder, as lstat tells it (a link is the link, never its target).
struct FoundFile {
  std::string_view name;
  mode_t type = 0;  // the S_IFMT bits
  uid_t owner = 0;
};

// A temporary file of this program's that a run left: the name is one of ours, a regular file of
// this user's, and its process is gone. process_lives answers for a process number; a live one
// may be a later process given the same number, and its file is then only kept longer.
bool IsLeftOver(const FoundFile& file, uid_t user, const std::function<bool(pid_t)>& process_lives);

// Removes the left-over temporary files in folder. One that is locked stays: its writer holds a
// lock on it while it writes (OutputFile), which tells even where the number in its name means
// another process (another PID namespace, another machine on a shared folder). The paths removed.
std::vector<std::string> RemoveLeftOverFiles(const std::string& folder);

}  // namespace qel::io
