/*
 * Passes the journal between two threads: Ask raises a flag and sleeps, and an answer fills the
 * text, lowers the flag and wakes it.
 */
#include "backends/plugin/plugin_bridge.h"

#include <chrono>

namespace qel::io {

void JournalExchange::Answer(std::string text) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(text);
  asked_.store(false, std::memory_order_release);
  answered_.notify_all();
}

void JournalExchange::AnswerFinally(std::string text) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(text);
  final_ = true;
  asked_.store(false, std::memory_order_release);
  answered_.notify_all();
}

std::optional<std::string> JournalExchange::Ask(int timeout_ms) {
  std::unique_lock lock(mutex_);
  if (final_) return answer_;
  // Drops an answer that came after an earlier question timed out, which would otherwise pass for
  // this one's.
  answer_.reset();
  asked_.store(true, std::memory_order_release);
  answered_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                     [this] { return answer_.has_value(); });
  asked_.store(false, std::memory_order_release);
  return answer_;
}

}  // namespace qel::io
