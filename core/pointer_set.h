// krel_void_pointer_container: the set of live objects. Open addressing with linear probing over
// a power-of-two table that doubles once more than half full; removal shifts later entries of a
// probe chain back, so lookups never need tombstones. The table never shrinks.
#pragma once

#include <cstdint>

#include "core/small_array.h"

class krel_void_pointer_container {
 public:
  static constexpr int initial_capacity = 32;

  krel_void_pointer_container();
  ~krel_void_pointer_container();
  krel_void_pointer_container(const krel_void_pointer_container&) = delete;
  krel_void_pointer_container& operator=(const krel_void_pointer_container&) = delete;

  int add(void* pointer);
  int remove(void* pointer);
  bool contains(const void* pointer) const;

  // Appends every stored pointer, in table order.
  template <int N>
  void list_all(krel_small_array<void*, N>& out) const {
    for (uint32_t i = 0; table_ && i < capacity_; ++i) {
      if (table_[i].pointer) out.append(table_[i].pointer);
    }
  }

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(capacity_); }
  bool has_table() const { return table_ != nullptr; }

 private:
  struct slot {
    void* pointer;
    uint32_t hash;
  };

  bool grow();
  void move_insert(slot* table, uint32_t mask, const slot& entry);
  int find_slot(const void* pointer, uint32_t hash) const;
  void compact_after_remove(uint32_t hole);

  slot* table_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t mask_ = 0;
  int count_ = 0;
};
