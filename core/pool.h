// Object pools for small fixed-size records: objects are carved out of large blocks, handed out
// from a free list threaded through their first word, and given back to that list. Blocks are
// never returned to the system, so a busy record type costs one system allocation per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

class krel_object_pool {
 public:
  // Constant-initialised, so a pool defined at namespace scope is ready before any constructor
  // of another translation unit runs.
  constexpr krel_object_pool(const char* type_name, int object_size, int block_bytes)
      : type_name_(type_name), object_size_(object_size), block_bytes_(block_bytes) {}
  krel_object_pool(const krel_object_pool&) = delete;
  krel_object_pool& operator=(const krel_object_pool&) = delete;

  // Raw storage for one object (refilling the free list with krel_bulk_allocate when empty).
  void* take();
  // Pushes the storage back onto the free list. A null pointer is ignored.
  void give_back(void* object);

  const char* type_name() const { return type_name_; }
  int object_size() const { return object_size_; }
  int block_bytes() const { return block_bytes_; }
  int block_count() const;
  int free_count() const;

 private:
  friend int krel_bulk_allocate(krel_object_pool& pool);
  int refill_locked();
  struct free_node {
    free_node* next;
  };
  struct block_header {
    block_header* next;
    alignas(std::max_align_t) unsigned char objects[1];
  };

  const char* type_name_;
  int object_size_;
  int block_bytes_;
  free_node* free_list_ = nullptr;
  block_header* blocks_ = nullptr;
  int block_count_ = 0;
  int free_count_ = 0;
  // Pools are shared by the main thread and the worker threads (queue nodes, socket buffers).
  mutable std::mutex mutex_;
};

// Refills the pool's free list with one block of objects. Returns the number of objects added.
// Without memory it retries with a single object, and if that fails too it ends the process with
// status 1. Its notices (subsystem 108) are printed later, from the main loop's event queue.
int krel_bulk_allocate(krel_object_pool& pool);

// The size an object occupies inside a block: a multiple of the pointer size, since free objects
// hold the free-list link in their first word.
int pool_slot_size(int object_size);

// Process-wide totals of what the pools have taken from the system.
int64_t pool_total_bytes();
int64_t pool_total_blocks();

// Replaces the system allocator used for blocks (null restores it), so tests can exercise the
// out-of-memory path.
using krel_pool_block_allocator = void* (*)(size_t bytes);
void pool_set_block_allocator(krel_pool_block_allocator allocator);

// A pool of one record type: constructs in pooled storage and destroys back into it.
template <class T>
class krel_typed_pool {
 public:
  static_assert(alignof(T) <= alignof(std::max_align_t), "pooled type is over-aligned");
  constexpr krel_typed_pool(const char* type_name, int block_bytes)
      : raw_(type_name, static_cast<int>(sizeof(T)), block_bytes) {}

  template <class... Args>
  T* create(Args&&... args) {
    void* storage = raw_.take();
    return storage ? new (storage) T(std::forward<Args>(args)...) : nullptr;
  }
  void destroy(T* object) {
    if (!object) return;
    object->~T();
    raw_.give_back(object);
  }
  krel_object_pool& raw() { return raw_; }

 private:
  krel_object_pool raw_;
};
