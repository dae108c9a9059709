// The files' folder opened in the desktop's file manager (Ctrl+F11), by xdg-open: started on its
// own, in a process group of its own, and never waited for, so the window goes on at once; how
// it ended is looked at later, and only a failure is told.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qel::io {

class FolderOpener {
 public:
  // Starts xdg-open on the folder (an absolute path). False, with why in *error, when it cannot
  // be started at all (not installed).
  bool Open(const std::string& folder, std::string* error);
  struct Failure {
    std::string folder;
    std::string why;  // "xdg-open ended with status 3 (no program to open a folder with ...)"
  };
  // Each opener that has failed since the last call, once.
  std::vector<Failure> TakeFailures();

 private:
  struct Opening {
    pid_t pid;
    std::string folder;
  };
  std::vector<Opening> running_;  // not yet seen to end; left running at the end
};

}  // namespace qel::io
