/*
 * Keeps a set of non-null pointers in an open-addressed power-of-two table, hashing each pointer
 * once with krel_pointer_hash and storing the hash beside it. add doubles the table through grow
 * when count_ passes half the capacity, refuses null and duplicates, and probes linearly for an
 * empty slot. contains and remove both go through find_slot, and remove closes the gap with
 * compact_after_remove so an empty slot always ends a chain. A failed initial allocation leaves
 * table_ null, after which add returns 0 and lookups report absent.
 */
#include "core/pointer_set.h"

#include <new>

#include "core/container_hash.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {
constexpr int subsystem = krel_subsystem_core;
}

krel_void_pointer_container::krel_void_pointer_container() {
  // Value-initialisation makes every pointer null, and a null pointer is what marks a slot empty.
  table_ = new (std::nothrow) slot[initial_capacity]();
  if (!table_) {
    library_code_notify("Error in krel_void_pointer_container(), initial table alloc failed.", krel_notice_hardfail, subsystem);
    return;
  }
  capacity_ = initial_capacity;
  mask_ = capacity_ - 1;
}

krel_void_pointer_container::~krel_void_pointer_container() { delete[] table_; }

// Used only while rehashing into an empty, larger table, so it skips the duplicate check that add
// makes.
void krel_void_pointer_container::move_insert(slot* table, uint32_t mask, const slot& entry) {
  uint32_t start = entry.hash & mask;
  uint32_t idx = start;
  do {
    if (!table[idx].pointer) {
      table[idx] = entry;
      return;
    }
    idx = (idx + 1) & mask;
  } while (idx != start);
  library_code_notify("Error in krel_void_pointer_container::move_insert(), table full?", krel_notice_sanity, subsystem);
}

// Reinserts each entry by its saved hash into a table of twice the capacity, for example from 32
// to 64 with mask 63, then frees the old array. Without memory it returns false and changes
// nothing.
bool krel_void_pointer_container::grow() {
  uint32_t new_capacity = capacity_ * 2;
  slot* bigger = new (std::nothrow) slot[new_capacity]();
  if (!bigger) return false;
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (table_[i].pointer) move_insert(bigger, new_capacity - 1, table_[i]);
  }
  delete[] table_;
  table_ = bigger;
  capacity_ = new_capacity;
  mask_ = new_capacity - 1;
  return true;
}

int krel_void_pointer_container::add(void* pointer) {
  if (!table_) return 0;
  if (!pointer) {
    // A null pointer marks an empty slot, so it cannot be stored.
    library_code_notify("Error in krel_void_pointer_container::add(), got null pointer.", krel_notice_sanity, subsystem);
    return 0;
  }
  // A failed doubling leaves the old table in use; the probe below still finds room or reports it.
  if (static_cast<uint32_t>(count_) > capacity_ / 2) grow();
  uint32_t hash = krel_pointer_hash(pointer);
  uint32_t start = hash & mask_;
  uint32_t idx = start;
  do {
    slot& s = table_[idx];
    if (!s.pointer) {
      s.pointer = pointer;
      s.hash = hash;
      ++count_;
      return 1;
    }
    // A duplicate is refused with a notice, and count_ stays as it was.
    if (s.hash == hash && s.pointer == pointer) {
      krel_string_buffer notice;
      notice.appendf("Error in krel_void_pointer_container::add(), attempt to add duplicate thing %p.", pointer);
      library_code_notify(notice.text(), krel_notice_sanity, subsystem);
      return 0;
    }
    idx = (idx + 1) & mask_;
  } while (idx != start);
  library_code_notify("Error in krel_void_pointer_container::add(), table full?", krel_notice_sanity, subsystem);
  return 0;
}

// The slot holding the pointer, -1 when absent, -2 when the probe went all the way round.
int krel_void_pointer_container::find_slot(const void* pointer, uint32_t hash) const {
  if (!table_ || !pointer) return -1;
  uint32_t start = hash & mask_;
  uint32_t idx = start;
  do {
    const slot& s = table_[idx];
    if (!s.pointer) return -1;
    if (s.hash == hash && s.pointer == pointer) return static_cast<int>(idx);
    idx = (idx + 1) & mask_;
  } while (idx != start);
  return -2;
}

bool krel_void_pointer_container::contains(const void* pointer) const {
  return find_slot(pointer, krel_pointer_hash(pointer)) >= 0;
}

int krel_void_pointer_container::remove(void* pointer) {
  // For a null pointer find_slot returns -1, so remove(nullptr) returns 0 without a notice.
  int found = find_slot(pointer, krel_pointer_hash(pointer));
  if (found == -2) {
    library_code_notify("Error in krel_void_pointer_container::remove(), table full?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (found < 0) return 0;
  compact_after_remove(static_cast<uint32_t>(found));
  return 1;
}

void krel_void_pointer_container::compact_after_remove(uint32_t hole) {
  table_[hole].pointer = nullptr;
  --count_;
  uint32_t idx = (hole + 1) & mask_;
  uint32_t steps = 0;
  while (table_[idx].pointer) {
    // The hole itself stops the walk, so coming round means the table's bookkeeping is broken.
    if (++steps >= capacity_) {
      library_code_notify("Error in krel_void_pointer_container::compact_after_remove(), table full?", krel_notice_sanity, subsystem);
      return;
    }
    uint32_t home = table_[idx].hash & mask_;
    // The entry may stay only if its home lies cyclically in (hole, idx].
    bool stays = hole < idx ? (hole < home && home <= idx) : (hole < home || home <= idx);
    if (!stays) {
      // Moving the entry into the hole keeps it on its probe path, and its old slot becomes the
      // hole that later entries are tested against. With hole 3 and an entry at 5 whose home is 2,
      // home lies outside (3, 5], so the entry moves to 3.
      table_[hole] = table_[idx];
      table_[idx].pointer = nullptr;
      hole = idx;
    }
    idx = (idx + 1) & mask_;
  }
}
