/*
 * Stores void pointers under copied text keys in an open-addressed table, probed linearly from
 * hash & mask_, where mask_ is capacity_ - 1 over a power-of-two capacity. add copies the key and
 * doubles the table through grow once count_ passes half the capacity. find and remove share
 * find_slot, and remove passes the found index to compact_after_remove, which shifts later chain
 * members back so an empty key still ends every probe. Key copies are freed on removal and in the
 * destructor; values are never touched.
 */
#include "core/pointer_map.h"

#include <cstring>
#include <new>

#include "core/container_hash.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr int subsystem = krel_subsystem_core;

// Returns a heap copy that includes the terminating zero, or null when the allocation fails, in
// which case add stores nothing and returns 0.
char* copy_key(const char* key) {
  size_t length = std::strlen(key);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy) std::memcpy(copy, key, length + 1);
  return copy;
}

}  // namespace

krel_void_pointer_map::krel_void_pointer_map() {
  // The trailing () value-initialises the slots, so every key starts null and every slot empty. On
  // failure table_ stays null and capacity_ zero, and add, find and remove then return their
  // not-found results.
  table_ = new (std::nothrow) slot[initial_capacity]();
  if (!table_) {
    library_code_notify("Error in krel_void_pointer_map(), initial table alloc failed.", krel_notice_hardfail, subsystem);
    return;
  }
  capacity_ = initial_capacity;
  mask_ = capacity_ - 1;
}

krel_void_pointer_map::~krel_void_pointer_map() {
  for (uint32_t i = 0; table_ && i < capacity_; ++i) delete[] table_[i].key;
  delete[] table_;
}

// Places an already-owned entry without comparing keys, which is enough for rehashing into a fresh
// table during grow. If no empty slot turns up, the entry's key copy is freed because no table
// holds it.
void krel_void_pointer_map::move_insert(slot* table, uint32_t mask, const slot& entry) {
  uint32_t start = entry.hash & mask;
  uint32_t idx = start;
  do {
    if (!table[idx].key) {
      table[idx] = entry;
      return;
    }
    idx = (idx + 1) & mask;
  } while (idx != start);
  library_code_notify("Error in krel_void_pointer_map::move_insert(), table full?", krel_notice_sanity, subsystem);
  delete[] entry.key;
}

// Reinserts every entry into a table twice the size using the stored hash, so key text is never
// hashed again, and the key strings move across unchanged. Without memory it returns false and the
// old table stays in use.
bool krel_void_pointer_map::grow() {
  uint32_t new_capacity = capacity_ * 2;
  slot* bigger = new (std::nothrow) slot[new_capacity]();
  if (!bigger) return false;
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (table_[i].key) move_insert(bigger, new_capacity - 1, table_[i]);
  }
  delete[] table_;
  table_ = bigger;
  capacity_ = new_capacity;
  mask_ = new_capacity - 1;
  return true;
}

int krel_void_pointer_map::add(void* value, const char* key) {
  if (!key) {
    library_code_notify("Error in krel_void_pointer_map::add(), got null key.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (!table_) return 0;
  // With count_ above half the capacity, for example 17 of 32, the table doubles to 64 before
  // probing. A failed doubling leaves the old table, which the probe below still uses.
  if (static_cast<uint32_t>(count_) > capacity_ / 2) grow();
  uint32_t hash = krel_key_hash(key);
  uint32_t start = hash & mask_;
  uint32_t idx = start;
  do {
    slot& s = table_[idx];
    if (!s.key) {
      char* copy = copy_key(key);
      if (!copy) return 0;
      s.key = copy;
      s.value = value;
      s.hash = hash;
      ++count_;
      return 1;
    }
    // Checking the stored hash first skips most string comparisons. An equal key is refused rather
    // than overwritten, so the existing value stays.
    if (s.hash == hash && std::strcmp(s.key, key) == 0) {
      krel_string_buffer notice("Error in krel_void_pointer_map::add(), attempt to add duplicate thing at key '");
      notice.append(key).append("'.");
      library_code_notify(notice.text(), krel_notice_sanity, subsystem);
      return 0;
    }
    idx = (idx + 1) & mask_;
  } while (idx != start);
  library_code_notify("Error in krel_void_pointer_map::add(), table full?", krel_notice_sanity, subsystem);
  return 0;
}

// Returns the slot index, -1 when an empty slot comes first (the key is absent), or -2 when the
// probe visits every slot without meeting one.
int krel_void_pointer_map::find_slot(const char* key, uint32_t hash) const {
  if (!table_ || !key) return -1;
  uint32_t start = hash & mask_;
  uint32_t idx = start;
  do {
    const slot& s = table_[idx];
    if (!s.key) return -1;
    if (s.hash == hash && std::strcmp(s.key, key) == 0) return static_cast<int>(idx);
    idx = (idx + 1) & mask_;
  } while (idx != start);
  return -2;
}

void* krel_void_pointer_map::find(const char* key) const {
  if (!key) return nullptr;
  int found = find_slot(key, krel_key_hash(key));
  return found >= 0 ? table_[found].value : nullptr;
}

int krel_void_pointer_map::remove(const char* key) {
  if (!key) return 0;
  int found = find_slot(key, krel_key_hash(key));
  if (found == -2) {
    library_code_notify("Error in krel_void_pointer_map::remove(), table full?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (found < 0) return 0;
  compact_after_remove(static_cast<uint32_t>(found));
  return 1;
}

// Frees the key at the hole, then walks the chain after it up to an empty slot. An entry whose
// home lies cyclically in (hole, idx] is still reachable without crossing the hole and stays; any
// other entry moves into the hole. With capacity 8 and hole 6, an entry at 1 with home 7 stays,
// because 7 > 6. One with home 5 moves to 6, since a probe from 5 would otherwise stop at empty 6.
void krel_void_pointer_map::compact_after_remove(uint32_t hole) {
  delete[] table_[hole].key;
  table_[hole].key = nullptr;
  table_[hole].value = nullptr;
  --count_;
  uint32_t idx = (hole + 1) & mask_;
  uint32_t steps = 0;
  while (table_[idx].key) {
    // Counting visited slots ends the walk even if no empty slot is ever met.
    if (++steps >= capacity_) {
      library_code_notify("Error in krel_void_pointer_map::compact_after_remove(), table full?", krel_notice_sanity, subsystem);
      return;
    }
    uint32_t home = table_[idx].hash & mask_;
    bool stays = hole < idx ? (hole < home && home <= idx) : (hole < home || home <= idx);
    if (!stays) {
      table_[hole] = table_[idx];
      table_[idx].key = nullptr;
      table_[idx].value = nullptr;
      hole = idx;
    }
    idx = (idx + 1) & mask_;
  }
}
