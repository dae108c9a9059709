// What one thread hands another (a MIDI library's or a network thread's to the program's, the
// program's to a sender's) without a lock or an allocation on the way: one writer, one reader. A
// full ring drops what comes and counts it, so the writer never waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel::io {

template <typename T, size_t kCapacity>
class SpscRing {
 public:
  static constexpr size_t capacity() { return kCapacity; }

  // The writer's side: false when full.
  bool Push(const T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[head % kCapacity] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // The reader's side: the oldest item, false when there is none.
  bool Pop(T* item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    *item = slots_[tail % kCapacity];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // The reader's side: appends what came, in order.
  void TakeInto(std::vector<T>* into) {
    const size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) into->push_back(slots_[tail % kCapacity]);
    tail_.store(tail, std::memory_order_release);
  }
  // The reader's side: the oldest item without taking it, false when there is none.
  bool Peek(T* item) const {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    *item = slots_[tail % kCapacity];
    return true;
  }
  // Items waiting; exact on the reader's side, at least this many on the writer's.
  size_t size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }
  bool empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }
  // Items dropped since the last call.
  uint64_t TakeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

 private:
  std::array<T, kCapacity> slots_{};
  std::atomic<size_t> head_{0}, tail_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace qel::io
