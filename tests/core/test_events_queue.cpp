/*
 * The event queue is tested under a hand-driven clock: `run_events` fires due events by due time,
 * then posting order. Each event keeps its own copy of its text, and events posted from inside
 * `fire` wait for the next run. Events posted from several threads, or from a thread started by
 * `launch_thread`, fire only on the thread calling `run_events`, keeping each poster's order. Each
 * fixture test tears down by jumping the clock far ahead and running, so no event is carried into
 * a later test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/event_queue.h"
#include "core/threads.h"

namespace {

int64_t fake_calendar = 0;
uint32_t fake_tick = 0;
int64_t read_calendar() { return fake_calendar; }
uint32_t read_tick() { return fake_tick; }

// Moves the hand-driven clock on, keeping the calendar in step so no slew interferes.
void advance_ms(uint32_t ms) {
  fake_tick += ms;
  // The calendar second turns 500 ms after the start tick of 1000, matching the clock's
  // half-second start. For example, a tick of 1250 gives (250 + 500) / 1000 = 0, and 1500 gives 1.
  fake_calendar = 1'700'000'000 + (fake_tick - 1000 + 500) / 1000;
}

std::vector<std::string> fired;
void record(const char* text, int i1, int i2) {
  // Each firing is recorded as "text:i1:i2", with a null text shown as "(null)".
  fired.push_back(std::string(text ? text : "(null)") + ":" + std::to_string(i1) + ":" + std::to_string(i2));
}

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_calendar = 1'700'000'000;
    fake_tick = 1000;
    clock_set_sources({read_calendar, read_tick});
    run_events();  // leave nothing from earlier tests behind that is already due
    fired.clear();
  }
  void TearDown() override {
    // Ten million milliseconds is far past any delay used, so every pending event fires here and
    // none leaks into the next test.
    advance_ms(10'000'000);
    run_events();
    clock_reset_for_test();
  }
  static void post(const char* text, int delay_ms, int i1 = 0) {
    post_event(new krel_event_c1_i1_i2(record, text, i1, 0), delay_ms);
  }
};

TEST_F(EventQueueTest, ZeroDelayFiresOnTheNextRunWithItsOwnCopyOfTheText) {
  char text[] = "hello";
  post_event(new krel_event_c1_i1_i2(record, text, 3, 4), 0);
  text[0] = 'j';  // the event kept its own copy
  EXPECT_TRUE(fired.empty());
  run_events();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], "hello:3:4");
  run_events();
  EXPECT_EQ(fired.size(), 1u) << "fired once, then destroyed";
}

TEST_F(EventQueueTest, DelayedEventWaitsUntilItsTime) {
  post("later", 1000);
  run_events();
  // After 999 ms the event is not yet due; at exactly 1000 ms it is.
  advance_ms(999);
  run_events();
  EXPECT_TRUE(fired.empty());
  advance_ms(1);
  run_events();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], "later:0:0");
}

TEST_F(EventQueueTest, DueEventsFireInOrderOfDueTimeThenPosting) {
  post("c", 300);
  post("a1", 100);
  post("b", 200);
  post("a2", 100);
  post("now", 0);
  // At 250 ms, "a1" and "a2" share a due time and fire in posting order, and "c" (300) is not yet
  // due.
  advance_ms(250);
  run_events();
  EXPECT_EQ(fired, (std::vector<std::string>{"now:0:0", "a1:0:0", "a2:0:0", "b:0:0"}));
  // "d" is due at 260, before "c" at 300. After the clock moves to 350, both fire with "d" first.
  post("d", 10);  // arrives after c but is due before it
  advance_ms(100);
  run_events();
  EXPECT_EQ(fired.back(), "c:0:0");
  EXPECT_EQ(fired[fired.size() - 2], "d:0:0");
}

TEST_F(EventQueueTest, NullTextAndPostingFromAnEvent) {
  struct reposting : krel_event_base {
    void fire() override {
      fired.push_back("outer");
      post_event(new krel_event_c1_i1_i2(record, nullptr, 1, 2), 0);
      // The event posted inside `fire` does not run in this same pass; it shows up on the next
      // `run_events`.
      run_events();  // must not deadlock or recurse
    }
  };
  post_event(new reposting, 0);
  run_events();
  EXPECT_EQ(fired, (std::vector<std::string>{"outer"}));
  run_events();
  EXPECT_EQ(fired, (std::vector<std::string>{"outer", "(null):1:2"}));
}

TEST(EventQueueThreads, PostsFromSeveralThreadsAllFireOnTheMainThread) {
  // This test runs on the real clock, after firing whatever is already due.
  clock_reset_for_test();
  run_events();
  static std::atomic<int> count{0};
  static std::mutex seen_mutex;
  static std::vector<int> seen;
  static std::thread::id main_thread;
  main_thread = std::this_thread::get_id();
  seen.clear();
  count = 0;
  auto on_fire = [](const char*, int thread, int n) {
    EXPECT_EQ(std::this_thread::get_id(), main_thread);
    std::lock_guard<std::mutex> lock(seen_mutex);
    // Each entry packs the thread and the sequence number; n stays below 2000, so 100000 keeps
    // them apart.
    seen.push_back(thread * 100000 + n);
    ++count;
  };
  constexpr int threads = 4, per_thread = 2000;
  std::atomic<bool> done{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([t, on_fire] {
      for (int n = 0; n < per_thread; ++n) post_event(new krel_event_c1_i1_i2(on_fire, "x", t, n), 0);
    });
  }
  std::thread joiner([&] {
    for (auto& p : posters) p.join();
    done = true;
  });
  while (!done) run_events();
  joiner.join();
  run_events();
  EXPECT_EQ(count.load(), threads * per_thread);
  EXPECT_EQ(pending_event_count(), 0);
  // Each thread's events keep their posting order.
  std::vector<int> last(threads, -1);
  for (int v : seen) {
    int t = v / 100000, n = v % 100000;
    // Within each thread, sequence numbers must strictly rise.
    ASSERT_GT(n, last[t]);
    last[t] = n;
  }
}

// A detached worker hands its result to the main thread the way the updater does: through a
// mutex-protected structure and an event.
struct worker_job {
  krel_mutex mutex;
  std::vector<int> results;
  std::atomic<bool> posted{false};
};
std::atomic<int> worker_events_fired{0};

void worker_main(void* argument) {
  auto* job = static_cast<worker_job*>(argument);
  {
    krel_mutex_lock lock(job->mutex);
    job->results.push_back(42);
  }
  post_event(new krel_event_c1_i1_i2([](const char*, int, int) { ++worker_events_fired; }, "done", 0, 0), 0);
  job->posted = true;
}

TEST(EventQueueThreads, LaunchedWorkerPostsBackToTheMainLoop) {
  clock_reset_for_test();
  static worker_job job;  // outlives the detached thread
  worker_events_fired = 0;
  ASSERT_EQ(launch_thread("test worker", worker_main, &job), 1);
  // The wait is about five seconds at most, at 1 ms per try.
  for (int i = 0; i < 5000 && !job.posted; ++i) sleep_ms(1);
  ASSERT_TRUE(job.posted);
  EXPECT_EQ(worker_events_fired.load(), 0) << "events fire only when the main loop runs them";
  run_events();
  EXPECT_EQ(worker_events_fired.load(), 1);
  krel_mutex_lock lock(job.mutex);
  EXPECT_EQ(job.results, std::vector<int>{42});
  // A null thread function is refused with 0.
  EXPECT_EQ(launch_thread("no function", nullptr, nullptr), 0);
}

}  // namespace
