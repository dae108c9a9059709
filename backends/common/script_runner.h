// Plays a key script against a clock: keys fall due in order, waits push the next item later,
// shot:/text: items write the screen when reached. All three backends use it (headless and the web
// page on the virtual clock, the window on real time).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "machine/announcement.h"
#include "machine/key_text.h"
#include "machine/screen.h"
#include "session/command_line.h"

namespace qel::io {

class ScriptRunner {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // Told of every shot: or text: file written.
  using Announcer = std::function<void(const Announcement&)>;

  // Waits at the start of the script count from time 0.
  explicit ScriptRunner(std::vector<ScriptItem> items, Announcer announce = {});

  // When the next item falls due (nanoseconds on the caller's clock); kNever when none is left.
  int64_t next_due_ns() const { return next_due_ns_; }
  bool done() const { return index_ >= items_.size(); }

  // Handles the items due at now_ns, in order, and returns the first key among them (empty when
  // none). Items after a delivered key wait for the next call, so a picture taken after a key
  // shows the program's answer to it. A wait counts from the moment it is reached.
  KeyText Advance(int64_t now_ns, const Screen& screen);
  // False once a shot: or text: file could not be written.
  bool all_written() const { return all_written_; }

 private:
  void PassWaits(int64_t now_ns);
  void Written(bool ok, const std::string& path);

  std::vector<ScriptItem> items_;
  Announcer announce_;
  size_t index_ = 0;
  int64_t next_due_ns_ = kNever;
  bool all_written_ = true;
};

}  // namespace qel::io
