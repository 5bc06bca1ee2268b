// The pointer set and the text-keyed map: hashing, growth, duplicates and backward-shift removal.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/container_hash.h"
#include "core/containers.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// These pointers are never dereferenced; only their bit patterns are hashed and stored.
void* fake_pointer(uintptr_t value) { return reinterpret_cast<void*>(value); }

// Distinct pointers whose home slot in a 32-slot table is `home`.
std::vector<void*> pointers_with_home(uint32_t home, int wanted) {
  std::vector<void*> found;
  // Candidates are the multiples of 16 from 16 upward, so none is null. Masking with 31 gives the
  // slot in the 32-slot table a new set starts with. The scan runs until `wanted` matches are
  // found.
  for (uintptr_t v = 16; static_cast<int>(found.size()) < wanted; v += 16) {
    if ((krel_pointer_hash(fake_pointer(v)) & 31u) == home) found.push_back(fake_pointer(v));
  }
  return found;
}

std::vector<std::string> keys_with_home(uint32_t home, int wanted) {
  std::vector<std::string> found;
  for (int i = 0; static_cast<int>(found.size()) < wanted; ++i) {
    // Keys are tried in the order "key0", "key1", and so on, with the same slot mask as for
    // pointers.
    std::string key = "key" + std::to_string(i);
    if ((krel_key_hash(key.c_str()) & 31u) == home) found.push_back(key);
  }
  return found;
}

}  // namespace

TEST(ContainerHash, MatchesTheOneAtATimeFunctionWithTheFixedStart) {
  EXPECT_EQ(krel_key_hash(""), 447547777u);
  EXPECT_EQ(krel_key_hash("abc"), 1257601186u);
  EXPECT_EQ(krel_key_hash("soundpack/door.ogg"), 1447160693u);
  // Pointer hashes are pinned only on 64-bit builds, since the pointer width changes what is
  // hashed.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(krel_pointer_hash(fake_pointer(0x1000)), 265894181u);
    EXPECT_EQ(krel_pointer_hash(fake_pointer(0x7f0012345678)), 2679089192u);
  }
}

TEST(PointerSet, DoublesOnlyWhenMoreThanHalfFullBeforeInserting) {
  krel_void_pointer_container set;
  EXPECT_EQ(set.capacity(), 32);
  // 17 items in 32 slots is more than half, but the table stays at 32 because the check comes
  // before inserting. The 18th add sees 17 > 16 and doubles the table to 64.
  for (uintptr_t i = 1; i <= 17; ++i) ASSERT_EQ(set.add(fake_pointer(i * 64)), 1);
  EXPECT_EQ(set.capacity(), 32);
  ASSERT_EQ(set.add(fake_pointer(18 * 64)), 1);
  EXPECT_EQ(set.capacity(), 64);
  EXPECT_EQ(set.count(), 18);
  // Every entry must still be found after the rehash into 64 slots.
  for (uintptr_t i = 1; i <= 18; ++i) EXPECT_TRUE(set.contains(fake_pointer(i * 64))) << i;
}

TEST(PointerSet, DuplicateAndNullAreRefusedWithANotice) {
  log_capture log;
  krel_void_pointer_container set;
  void* p = fake_pointer(0x5000);
  ASSERT_EQ(set.add(p), 1);
  EXPECT_EQ(set.add(p), 0);
  EXPECT_EQ(set.count(), 1);
  EXPECT_NE(log.text().find("Error in krel_void_pointer_container::add(), attempt to add duplicate thing"),
            std::string::npos);
  // A null add is refused with 0 like a duplicate, and removing an absent pointer also returns 0.
  EXPECT_EQ(set.add(nullptr), 0);
  EXPECT_EQ(set.count(), 1);
  EXPECT_EQ(set.remove(fake_pointer(0x6000)), 0);
}

TEST(PointerSet, RemovingFromTheMiddleOfAChainKeepsTheRestFindable) {
  // One chain starting at slot 3, and one that wraps from the last slot to the first.
  for (uint32_t home : {3u, 31u}) {
    krel_void_pointer_container set;
    // Five entries stay below half of 32, so the chain is built without a resize. Home 31 makes
    // the chain run past the last slot into slot 0.
    auto chain = pointers_with_home(home, 5);
    for (void* p : chain) ASSERT_EQ(set.add(p), 1);
    // Removing an entry from inside the chain must shift later entries back. Otherwise a lookup
    // would stop at the hole and miss entries 2 to 4.
    ASSERT_EQ(set.remove(chain[1]), 1);
    EXPECT_FALSE(set.contains(chain[1]));
    for (size_t i = 0; i < chain.size(); ++i) {
      if (i != 1) {
        EXPECT_TRUE(set.contains(chain[i])) << "home " << home << " entry " << i;
      }
    }
    // Removing the head and then the tail leaves the middle two entries, still reachable from
    // their home slot.
    ASSERT_EQ(set.remove(chain[0]), 1);
    ASSERT_EQ(set.remove(chain[4]), 1);
    EXPECT_TRUE(set.contains(chain[2]));
    EXPECT_TRUE(set.contains(chain[3]));
    EXPECT_EQ(set.count(), 2);
  }
}

TEST(PointerSet, AgreesWithAStandardSetOverManyRandomOperations) {
  krel_void_pointer_container set;
  std::unordered_set<void*> model;
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Values run from 8 to 4800 in steps of 8. About a third of the operations are removals.
    void* p = fake_pointer((1 + rng() % 600) * 8);  // few values, so chains and repeats are common
    if (rng() % 3 == 0) {
      EXPECT_EQ(set.remove(p), model.erase(p) ? 1 : 0);
    } else {
      log_capture quiet;  // duplicates raise notices
      EXPECT_EQ(set.add(p), model.insert(p).second ? 1 : 0);
    }
  }
  EXPECT_EQ(set.count(), static_cast<int>(model.size()));
  // The range runs to 601 * 8, a value the generator never produces, so absence is checked too.
  for (uintptr_t v = 8; v <= 601 * 8; v += 8) {
    EXPECT_EQ(set.contains(fake_pointer(v)), model.count(fake_pointer(v)) == 1) << v;
  }
  krel_pointer_array<4> all;
  // `list_all` must yield every member exactly once and nothing else.
  set.list_all(all);
  EXPECT_EQ(all.count(), static_cast<int>(model.size()));
  for (void* p : all) EXPECT_EQ(model.count(p), 1u);
}

TEST(PointerMap, KeysAreExactCaseSensitiveAndCopied) {
  log_capture log;
  krel_void_pointer_map map;
  int door = 1, bell = 2;
  char key[] = "door.ogg";
  ASSERT_EQ(map.add(&door, key), 1);
  // Changing the caller's buffer after `add` leaves the stored key intact.
  key[0] = 'X';  // the map holds its own copy
  EXPECT_EQ(map.find("door.ogg"), &door);
  EXPECT_EQ(map.find("Door.ogg"), nullptr);
  EXPECT_EQ(map.find(nullptr), nullptr);
  // A duplicate key is refused even with a different value. The log names the key.
  EXPECT_EQ(map.add(&bell, "door.ogg"), 0);
  EXPECT_NE(log.text().find("Error in krel_void_pointer_map::add(), attempt to add duplicate thing at key 'door.ogg'."),
            std::string::npos);
  EXPECT_EQ(map.add(&bell, nullptr), 0);
  EXPECT_NE(log.text().find("Error in krel_void_pointer_map::add(), got null key."), std::string::npos);
  EXPECT_EQ(map.count(), 1);
  EXPECT_EQ(map.remove("door.ogg"), 1);
  EXPECT_EQ(map.find("door.ogg"), nullptr);
  EXPECT_EQ(map.remove("door.ogg"), 0);
}

TEST(PointerMap, RemovingFromAWrappingChainKeepsTheRestFindable) {
  krel_void_pointer_map map;
  // With home 30, the five keys fill a chain that crosses from the last slot to the first.
  // Removing the middle one tests the backward shift across the wrap.
  auto chain = keys_with_home(30, 5);
  for (auto& k : chain) ASSERT_EQ(map.add(&k, k.c_str()), 1);
  ASSERT_EQ(map.remove(chain[2].c_str()), 1);
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i != 2) {
      EXPECT_EQ(map.find(chain[i].c_str()), &chain[i]) << i;
    }
  }
}

TEST(PointerMap, AgreesWithAStandardMapAcrossGrowthAndRemoval) {
  krel_void_pointer_map map;
  std::unordered_map<std::string, void*> model;
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    std::string key = "file" + std::to_string(rng() % 700) + ".ogg";
    // Each iteration has its own value. Because a refused duplicate keeps the first value, as
    // `emplace` does, `find` results can be compared directly.
    void* value = fake_pointer((i + 1) * 8);
    if (rng() % 3 == 0) {
      EXPECT_EQ(map.remove(key.c_str()), model.erase(key) ? 1 : 0);
    } else {
      log_capture quiet;
      EXPECT_EQ(map.add(value, key.c_str()), model.emplace(key, value).second ? 1 : 0);
    }
  }
  EXPECT_EQ(map.count(), static_cast<int>(model.size()));
  for (const auto& [key, value] : model) EXPECT_EQ(map.find(key.c_str()), value) << key;
  // `for_each` must visit each entry exactly once, so `visited` equals `count`.
  int visited = 0;
  map.for_each([&](const char* key, void* value) {
    ++visited;
    EXPECT_EQ(model.at(key), value);
  });
  EXPECT_EQ(visited, map.count());
}
