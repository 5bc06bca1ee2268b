/*
 * Carves pooled objects out of blocks taken from malloc, or from an allocator installed by tests,
 * and keeps them on a per-pool free list guarded by the pool's mutex. take refills an empty list
 * through refill_locked, which threads one block's worth of slots onto the list, links the block
 * into blocks_ and adds to the process-wide byte and block totals. give_back pushes storage back
 * onto the list. Allocation notices go out as subsystem 108, the bulk allocator.
 */
#include "core/pool.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/event_queue.h"
#include "core/log.h"

namespace {

std::atomic<int64_t> total_bytes{0};
std::atomic<int64_t> total_blocks{0};
std::atomic<krel_pool_block_allocator> block_allocator{nullptr};

void* allocate_block(size_t bytes) {
  krel_pool_block_allocator allocator = block_allocator.load();
  return allocator ? allocator(bytes) : std::malloc(bytes);
}

void notify_allocation(const char* format, int count, int size, const char* type_name, int categories) {
  char text[512];
  // Formats the count, the slot size and their product in bytes; 256 objects of 16 bytes appear as
  // 4096 bytes.
  std::snprintf(text, sizeof text, format, count, size, count * size, type_name ? type_name : "(null)");
  library_code_notify(text, categories, 108);
}

}  // namespace

// Rounds up to whole pointer words, never below one word. With 8-byte pointers, sizes 1 to 8 give
// 8, 12 gives 16, and 24 stays 24.
int pool_slot_size(int object_size) {
  constexpr int word = static_cast<int>(sizeof(void*));
  if (object_size < word) return word;
  return (object_size + word - 1) / word * word;
}

int krel_bulk_allocate(krel_object_pool& pool) {
  std::lock_guard<std::mutex> lock(pool.mutex_);
  return pool.refill_locked();
}

int krel_object_pool::refill_locked() {
  krel_object_pool& pool = *this;
  // Notices of this subsystem are deferred to the event queue; make sure it is listening.
  event_queue_install_notice_poster();
  int size = pool_slot_size(pool.object_size_);
  // A block holds as many slots as fit in block_bytes_, but at least one, even when a slot is
  // larger than the block.
  int count = pool.block_bytes_ / size;
  if (count < 1) count = 1;
  notify_allocation("Allocating %6d objects of size %6d (%9d bytes), type '%s'", count, size, pool.type_name_, 256);

  // The block link sits in front of the objects, so 256 slots of 16 bytes ask for this header plus
  // 4096 bytes.
  size_t header = offsetof(krel_object_pool::block_header, objects);
  auto* block = static_cast<krel_object_pool::block_header*>(allocate_block(header + size_t(count) * size_t(size)));
  if (!block) {
    notify_allocation(
        "Error in krel_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), type '%s'.  Trying "
        "single object.",
        count, size, pool.type_name_, 1);
    count = 1;
    block = static_cast<krel_object_pool::block_header*>(allocate_block(header + size_t(size)));
    if (!block) {
      notify_allocation(
          "Error in krel_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), type '%s'.  Failing "
          "and exiting.",
          count, size, pool.type_name_, 1);
      std::exit(1);
    }
  }
  total_bytes += int64_t(count) * size;
  total_blocks += 1;
  // Thread back to front so the objects come out in address order.
  for (int i = count - 1; i >= 0; --i) {
    auto* node = reinterpret_cast<krel_object_pool::free_node*>(block->objects + size_t(i) * size_t(size));
    node->next = pool.free_list_;
    pool.free_list_ = node;
  }
  pool.free_count_ += count;
  block->next = pool.blocks_;
  pool.blocks_ = block;
  pool.block_count_ += 1;
  return count;
}

void* krel_object_pool::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // refill_locked runs with the mutex already held. Going through krel_bulk_allocate here would
  // lock the same non-recursive mutex a second time.
  if (!free_list_) refill_locked();
  free_node* node = free_list_;
  free_list_ = node->next;
  --free_count_;
  return node;
}

void krel_object_pool::give_back(void* object) {
  if (!object) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The object's first word is overwritten with the free-list link, which is why slot sizes are at
  // least one pointer wide.
  auto* node = static_cast<free_node*>(object);
  node->next = free_list_;
  free_list_ = node;
  ++free_count_;
}

int krel_object_pool::block_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return block_count_;
}

int krel_object_pool::free_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_count_;
}

int64_t pool_total_bytes() { return total_bytes.load(); }
int64_t pool_total_blocks() { return total_blocks.load(); }

void pool_set_block_allocator(krel_pool_block_allocator allocator) { block_allocator.store(allocator); }
