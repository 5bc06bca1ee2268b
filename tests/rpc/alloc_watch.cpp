/*
 * Replaces the global operator new and delete so that every allocation made through them goes
 * through watched_malloc. While alloc_watch_start has switched watching on, the largest requested
 * size is kept until alloc_watch_stop reads it. A start resets that maximum, so each start and
 * stop pair reports only its own allocations.
 */
#include "tests/rpc/alloc_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void* watched_malloc(size_t size) {
  if (watching.load(std::memory_order_relaxed) && size > largest.load(std::memory_order_relaxed)) largest = size;
  // A zero-byte request still asks malloc for one byte, so a successful new of size zero returns
  // non-null instead of throwing bad_alloc.
  return std::malloc(size ? size : 1);
}
}  // namespace

void alloc_watch_start() {
  largest = 0;
  watching = true;
}

size_t alloc_watch_stop() {
  watching = false;
  return largest;
}

void* operator new(size_t size) {
  if (void* p = watched_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = watched_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return watched_malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return watched_malloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
