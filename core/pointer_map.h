// krel_void_pointer_map: values under text keys (exact, case-sensitive), with the same table
// discipline as the pointer set. The map owns its copies of the keys, not the values.
#pragma once

#include <cstdint>

class krel_void_pointer_map {
 public:
  static constexpr int initial_capacity = 32;

  krel_void_pointer_map();
  ~krel_void_pointer_map();
  krel_void_pointer_map(const krel_void_pointer_map&) = delete;
  krel_void_pointer_map& operator=(const krel_void_pointer_map&) = delete;

  int add(void* value, const char* key);
  void* find(const char* key) const;
  int remove(const char* key);

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(capacity_); }

  // Calls visit(key, value) for every entry in table order.
  template <class Visitor>
  void for_each(Visitor&& visit) const {
    for (uint32_t i = 0; table_ && i < capacity_; ++i) {
      if (table_[i].key) visit(static_cast<const char*>(table_[i].key), table_[i].value);
    }
  }

 private:
  struct slot {
    void* value;
    char* key;  // null marks an empty slot
    uint32_t hash;
  };

  bool grow();
  void move_insert(slot* table, uint32_t mask, const slot& entry);
  int find_slot(const char* key, uint32_t hash) const;
  void compact_after_remove(uint32_t hole);

  slot* table_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t mask_ = 0;
  int count_ = 0;
};
