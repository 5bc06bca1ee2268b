// The pooled pointer queue and the small array with inline storage.
#include <gtest/gtest.h>

#include "core/containers.h"

TEST(PointerQueue, IsFirstInFirstOutAndEmptyPopsNull) {
  krel_pointer_queue queue;
  // Popping an empty queue gives `nullptr`, not a failure.
  EXPECT_EQ(queue.pop(), nullptr);
  int values[5];
  for (int& v : values) ASSERT_EQ(queue.push(&v), 1);
  EXPECT_EQ(queue.count(), 5);
  // `peek` returns the head without removing it, so the five pops still start from `values[0]`.
  EXPECT_EQ(queue.peek(), &values[0]);
  for (int& v : values) EXPECT_EQ(queue.pop(), &v);
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_TRUE(queue.empty());
  // Usable again after running dry (the tail is reset with the head).
  ASSERT_EQ(queue.push(&values[3]), 1);
  EXPECT_EQ(queue.pop(), &values[3]);
}

TEST(PointerQueue, ClearGivesEveryNodeBackToThePool) {
  krel_pointer_queue queue;
  int value = 0;
  // The first push makes the pool allocate beforehand, so the later free-count difference reflects
  // only the 100 nodes handed back.
  queue.push(&value);  // makes sure the pool has a block
  queue.clear();
  for (int i = 0; i < 100; ++i) queue.push(&value);
  int free_while_held = pointer_queue_pool_free_count();
  queue.clear();
  EXPECT_EQ(pointer_queue_pool_free_count() - free_while_held, 100);
  EXPECT_EQ(queue.count(), 0);
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(SmallArray, KeepsItemsInlineThenDoublesOnTheHeap) {
  krel_small_array<int, 3> array;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(array.append(i), 1);
  EXPECT_TRUE(array.is_inline());
  EXPECT_EQ(array.capacity(), 3);
  ASSERT_EQ(array.append(3), 1);
  // The fourth append leaves inline storage for a heap block of twice the inline size, 6. Appends
  // 7 and 13 double it again, to 12 and then 24.
  EXPECT_FALSE(array.is_inline());
  EXPECT_EQ(array.capacity(), 6);
  for (int i = 4; i < 13; ++i) array.append(i);
  EXPECT_EQ(array.capacity(), 24);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(array[i], i);

  krel_small_array<void*, 0> no_inline;
  EXPECT_EQ(no_inline.capacity(), 0);
  // With no inline storage, capacity grows 0, 1, 2.
  no_inline.append(nullptr);
  EXPECT_EQ(no_inline.capacity(), 1);
  no_inline.append(nullptr);
  EXPECT_EQ(no_inline.capacity(), 2);
}
