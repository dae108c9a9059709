/*
 * Makes a video of a session by saving its journal into a temporary folder and spawning this same
 * program there to replay it. Start leaves a running child behind, with its standard error on a
 * pipe. Poll, called now and then, drains that pipe without waiting and reaps the child once it
 * exits; Finish does the same but blocks until then. Both end in Ended, which closes the pipe,
 * removes the folder and judges the result. A positive pid_ marks a render under way, and
 * progress_fd_ is open just as long.
 */
#include "backends/window/session_render.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "backends/common/backend.h"

extern char** environ;

namespace qel::io {
namespace {

namespace fs = std::filesystem;

constexpr int kLowPriority = 10;  // nice value: the window's session goes first

}  // namespace

SessionRender::~SessionRender() { Finish(); }

bool SessionRender::Start(const SessionJournal& journal, const std::string& video_name,
                          std::string* error) {
  std::error_code fs_error;
  const fs::path here = fs::current_path(fs_error);
  std::string pattern = (fs::temp_directory_path(fs_error) / "qel-render-XXXXXX").string();
  // mkdtemp fills in the six X in place, so pattern then holds the name of the folder it made.
  if (fs_error || !mkdtemp(pattern.data())) {
    *error = std::string("no folder for the render: ") + std::strerror(errno);
    return false;
  }
  folder_ = pattern;
  // The replay runs the title program too, from its own folder.
  fs::copy_file(here / "QELTITLE.EXE", fs::path(folder_) / "QELTITLE.EXE", fs_error);
  if (fs_error || !SaveJournal(journal, folder_ + "/journal.txt")) {
    *error = "cannot prepare the render's folder";
    RemoveFolder();
    return false;
  }
  int pipe_fds[2];
  // Close-on-exec keeps both ends out of the child's program; the copy made on descriptor 2 does
  // not carry the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    RemoveFolder();
    return false;
  }
  // The child starts in folder_, so journal.txt is found there, while the video needs a full path
  // to land in the caller's working folder.
  std::vector<std::string> args = {"/proc/self/exe", "--headless", "--replay",
                                   "journal.txt",    "--video",    (here / video_name).string(),
                                   "--progress"};
  // These pointers reach into the strings of args, which must stay unchanged until the spawn
  // returns.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  // A group of its own: Ctrl+C at the terminal ends the session, not the render.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child must hold the only write end, or the pipe would never report its end here.
  close(pipe_fds[1]);
  if (rc != 0) {
    // A failed spawn may leave any value in pid_, and running() goes by it.
    pid_ = 0;
    close(pipe_fds[0]);
    *error = std::strerror(rc);
    RemoveFolder();
    return false;
  }
  setpriority(PRIO_PROCESS, id_t(pid_), kLowPriority);
  progress_fd_ = pipe_fds[0];
  // With nothing to read, read() now returns -1 at once, so Poll cannot stall its caller.
  fcntl(progress_fd_, F_SETFL, O_NONBLOCK);
  video_name_ = video_name;
  percent_ = 0;
  failure_.clear();
  return true;
}

void SessionRender::ReadProgress() {
  char buffer[512];
  for (;;) {
    const ssize_t n = read(progress_fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    pending_.append(buffer, size_t(n));
    // A read may stop in the middle of a line: "qel30g8:  4" waits in pending_ until "2% of the
    // run" and its newline arrive, and then gives 42.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
      const std::string line = pending_.substr(0, end);
      int percent = 0;
      // "qel30g8:  42% of the run, ..."; anything else is a message worth keeping.
      if (std::sscanf(line.c_str(), "qel30g8: %d%% of the run", &percent) == 1)
        percent_ = percent;
      else if (!line.empty())
        last_message_ = line;
    }
  }
}

SessionRender::Change SessionRender::Poll() {
  if (!running()) return Change::kNone;
  ReadProgress();
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return Change::kNone;
  return Ended(status);
}

SessionRender::Change SessionRender::Ended(int status) {
  // The child may have written its last message, often the reason for a failure, after the
  // caller's read and before it exited.
  ReadProgress();
  pid_ = 0;
  close(progress_fd_);
  progress_fd_ = -1;
  RemoveFolder();
  // video_name_ is relative, so this check relies on the working folder being the same as at
  // Start.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(video_name_))
    return Change::kDone;
  failure_ = last_message_.empty() ? "the render stopped" : last_message_;
  return Change::kFailed;
}

bool SessionRender::Finish() {
  // Ended sets pid_ to 0, so the destructor's call after an earlier Finish does nothing.
  if (!running()) return true;
  std::error_code ignored;
  const std::string path = fs::absolute(video_name_, ignored).string();
  std::fprintf(stderr, "qel30g8: finishing the video %s (%d%% made)\n", path.c_str(), percent_);
  // Its messages are read on the way, so a long render never blocks on a full pipe.
  int status = 0;
  for (;;) {
    ReadProgress();
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    pollfd wake{progress_fd_, POLLIN, 0};
    // A closed pipe wakes at once: the child is about to end, look again shortly.
    if (poll(&wake, 1, 100) > 0 && !(wake.revents & POLLIN)) usleep(10'000);
  }
  if (Ended(status) == Change::kDone) {
    std::fprintf(stderr, "qel30g8: saved %s\n", path.c_str());
    return true;
  }
  std::fprintf(stderr, "qel30g8: the video %s could not be made: %s\n", path.c_str(),
               failure_.c_str());
  return false;
}

void SessionRender::RemoveFolder() {
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
  folder_.clear();
}

}  // namespace qel::io
