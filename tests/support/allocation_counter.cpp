/*
 * Replaces the global new and delete so that plain, array and nothrow requests all pass through
 * TryAllocate, which counts them on threads that have switched counting on and takes the memory
 * from malloc. The switch belongs to each thread but the total is shared, so one thread can read
 * what another added.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local bool g_counting = false;
std::atomic<int> g_counted{0};

// malloc(0) may return null, which Allocate would turn into bad_alloc, so a request for 0 bytes
// asks for 1.
void* TryAllocate(size_t size) noexcept {
  if (g_counting) g_counted.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* Allocate(size_t size) {
  if (void* p = TryAllocate(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc's own free, as it should be
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qel::test {

void CountAllocationsHere(bool counting) { g_counting = counting; }
int AllocationsCounted() { return g_counted.load(std::memory_order_relaxed); }
void ResetAllocations() { g_counted.store(0, std::memory_order_relaxed); }

}  // namespace qel::test
