/*
 * Walks the script with one index that never rests on a wait: PassWaits skips waits and turns
 * their lengths into the next item's due time. Advance works through what is due, writing files on
 * the way, and stops at the first key.
 */
#include "backends/common/script_runner.h"

#include <cmath>

#include "backends/common/screen_files.h"

namespace qel::io {

ScriptRunner::ScriptRunner(std::vector<ScriptItem> items, Announcer announce)
    : items_(std::move(items)), announce_(std::move(announce)) {
  PassWaits(0);
}

void ScriptRunner::Written(bool ok, const std::string& path) {
  // One failure sticks, whatever succeeds later.
  all_written_ = ok && all_written_;
  if (ok && announce_) announce_(AnnounceFiles("saved", {path}));
}

void ScriptRunner::PassWaits(int64_t now_ns) {
  // Waits in a row add up: each is reached when the one before it has passed.
  double due_ns = double(now_ns);
  while (index_ < items_.size() && items_[index_].kind == ScriptItem::Kind::Wait) {
    due_ns += items_[index_].wait_ms * 1e6;
    ++index_;
  }
  if (index_ >= items_.size()) {
    next_due_ns_ = kNever;
  } else {
    // Stays below kNever, which would mean an empty script, and keeps llround within range.
    next_due_ns_ = due_ns >= 9e18 ? kNever - 1 : int64_t(std::llround(due_ns));
  }
}

KeyText ScriptRunner::Advance(int64_t now_ns, const Screen& screen) {
  while (index_ < items_.size() && next_due_ns_ <= now_ns) {
    const ScriptItem& item = items_[index_++];
    switch (item.kind) {
      case ScriptItem::Kind::Key:
        // Waits behind a key count from its delivery, so they are passed before returning.
        PassWaits(now_ns);
        return item.key;
      case ScriptItem::Kind::Shot:
        Written(WriteScreenshot(screen.Capture(), item.path), item.path);
        break;
      case ScriptItem::Kind::Text:
        Written(WriteTextDump(screen.Capture(), item.path), item.path);
        break;
      case ScriptItem::Kind::Wait:  // passed over by PassWaits
        break;
    }
    PassWaits(now_ns);
  }
  return {};
}

}  // namespace qel::io
