/*
 * Checks krel_object_pool and krel_typed_pool: slot sizes, taking objects block by block with
 * given-back objects reused first, notices that wait for run_events, the fallback to a single
 * object when a block cannot be allocated, and process exit when nothing can be allocated. The
 * pools are function statics, so each lives on after its test. pool_set_block_allocator replaces
 * the allocation function for every pool, and the tests that set it put back the default by
 * passing nullptr.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "core/event_queue.h"
#include "core/log.h"
#include "core/pool.h"
#include "tests/core/test_runtime_log_capture.h"

namespace {

// Mixes an int, a double and a char array so the alignment check in the typed-pool test means
// something.
struct record {
  int a;
  double b;
  char name[20];
};

TEST(ObjectPool, SlotSizeHoldsTheFreeListLink) {
  struct case_row {
    int object_size, slot;
  };
  // The rows show slots rounded up to a multiple of 8 with 8 as the minimum (0→8, 9→16, 41→48), so
  // a free slot can hold the link to the next one.
  for (case_row row : {case_row{0, 8}, {1, 8}, {4, 8}, {8, 8}, {9, 16}, {12, 16}, {40, 40}, {41, 48}})
    EXPECT_EQ(pool_slot_size(row.object_size), row.slot) << row.object_size;
}

TEST(ObjectPool, TakesFromOneBlockAndReusesWhatIsGivenBack) {
  // 24-byte objects in 240-byte blocks give 10 slots a block, which the counts below rely on.
  static krel_object_pool pool("struct test_reuse", 24, 240);
  EXPECT_EQ(pool.block_count(), 0);
  std::set<void*> taken;
  for (int i = 0; i < 10; ++i) {
    void* p = pool.take();
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 24);  // the whole object is ours to use
    taken.insert(p);
  }
  EXPECT_EQ(taken.size(), 10u);
  EXPECT_EQ(pool.block_count(), 1);
  EXPECT_EQ(pool.free_count(), 0);

  void* last = *taken.rbegin();
  pool.give_back(last);
  // The free list is last-in first-out: the object given back most recently is taken next.
  EXPECT_EQ(pool.take(), last) << "the object given back is the next one handed out";
  EXPECT_EQ(pool.block_count(), 1);

  // The eleventh object needs a second block.
  void* extra = pool.take();
  EXPECT_EQ(taken.count(extra), 0u);
  EXPECT_EQ(pool.block_count(), 2);
  // The second block holds 10 slots and one is now in use, leaving 9 free; after everything is
  // given back, 2 blocks × 10 = 20 are free.
  EXPECT_EQ(pool.free_count(), 9);
  for (void* p : taken) pool.give_back(p);
  pool.give_back(extra);
  EXPECT_EQ(pool.free_count(), 20);
}

TEST(ObjectPool, BlockSmallerThanAnObjectStillHoldsOne) {
  static krel_object_pool pool("struct test_big", 1000, 64);
  // A 1000-byte object in a 64-byte block still gives one object rather than none.
  EXPECT_EQ(krel_bulk_allocate(pool), 1);
  EXPECT_EQ(pool.free_count(), 1);
}

TEST(ObjectPool, TypedPoolConstructsAndDestroys) {
  static krel_typed_pool<record> pool("struct record", 1024);
  record* r = pool.create(record{7, 2.5, "seven"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->a, 7);
  EXPECT_STREQ(r->name, "seven");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % alignof(record), 0u);
  pool.destroy(r);
  // The slot freed by destroy is the next one create uses.
  EXPECT_EQ(pool.create(record{1, 0, ""}), r);
}

TEST(ObjectPool, AllocationNoticeAppearsOnTheNextEventRun) {
  LogCapture log;
  run_events();  // anything queued earlier goes out first
  std::string before = log.text();
  // 12 bytes round up to a 16-byte slot, so one 4096-byte block holds 4096 / 16 = 256 objects, the
  // numbers in the expected notice.
  static krel_object_pool pool("struct test_notice", 12, 4096);
  int64_t bytes_before = pool_total_bytes();
  pool.take();
  EXPECT_EQ(pool_total_bytes() - bytes_before, 4096);
  EXPECT_EQ(log.text(), before) << "the notice waits for the main loop";
  run_events();
  std::string after = log.text().substr(before.size());
  EXPECT_NE(after.find("Allocating    256 objects of size     16 (     4096 bytes), type 'struct test_notice'"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("krel_bulk_allocate"), std::string::npos) << after;
}

void* failing_allocator(size_t) { return nullptr; }
int calls_seen = 0;
// calls_seen is reset by the test, so only the first block allocation fails and later ones use
// malloc.
void* fail_first_allocator(size_t bytes) { return calls_seen++ == 0 ? nullptr : std::malloc(bytes); }

TEST(ObjectPool, FailedBlockFallsBackToOneObject) {
  LogCapture log;
  calls_seen = 0;
  pool_set_block_allocator(fail_first_allocator);
  // The 100-object block (1600 / 16) fails, and free_count of 0 afterwards shows the fallback
  // allocated the one object handed out and nothing more.
  static krel_object_pool pool("struct test_single", 16, 1600);
  void* p = pool.take();
  // The allocator is reset right after take, before any ASSERT can end the test with it still set.
  pool_set_block_allocator(nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool.free_count(), 0);
  // An error notice is written at once as well as deferred.
  std::string text = log.text();
  EXPECT_NE(text.find("bulk_alloc Error in krel_bulk_allocate(), malloc failed for    100 objects of size     16 "
                      "(     1600 bytes), type 'struct test_single'.  Trying single object."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Error in bulk allocator, system is probably going down."), std::string::npos);
  // The deferred notice is flushed while the capture is still open.
  run_events();
  pool.give_back(p);
}

TEST(ObjectPoolDeathTest, NoMemoryAtAllEndsTheProcess) {
  // The threadsafe style runs the statement in a freshly started child process, so the failing
  // allocator it installs never reaches the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pool_set_block_allocator(failing_allocator);
        krel_object_pool pool("struct test_exit", 16, 1600);
        pool.take();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
