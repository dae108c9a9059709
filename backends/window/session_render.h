// Ctrl+F8: the session so far rendered to a video in the background, by a child process of this
// same program replaying the journal headless at low priority, in a folder of its own (so the
// replay's recordings do not land beside the user's). The window shows its progress; at the end of
// the session a render still running is waited for, never cut off.
#pragma once

#include <sys/types.h>

#include <string>

#include "session/session_journal.h"

namespace qel::io {

class SessionRender {
 public:
  enum class Change { kNone, kDone, kFailed };

  SessionRender() = default;
  ~SessionRender();
  SessionRender(const SessionRender&) = delete;
  SessionRender& operator=(const SessionRender&) = delete;

  // Starts rendering journal into video_name (in the working folder); false with the reason in
  // *error when it cannot start.
  bool Start(const SessionJournal& journal, const std::string& video_name, std::string* error);
  bool running() const { return pid_ > 0; }
  const std::string& video_name() const { return video_name_; }
  int percent() const { return percent_; }
  const std::string& failure() const { return failure_; }

  // Reads the child's progress; says when it has ended, and how.
  Change Poll();
  // Waits for a render still running, saying so on standard error; false when it failed.
  bool Finish();

 private:
  Change Ended(int status);
  void ReadProgress();
  void RemoveFolder();

  pid_t pid_ = 0;
  int progress_fd_ = -1;
  std::string pending_;  // an unfinished line of the child's messages
  std::string last_message_;
  std::string video_name_, folder_, failure_;
  int percent_ = 0;
};

}  // namespace qel::io
