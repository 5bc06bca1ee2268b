/*
 * Tests the timer scheduler by driving timers_run by hand in steps of 20 units and logging the
 * tick on which each callback fires. As the credit test traces, a started timer begins with credit
 * equal to its period, fires on a run where credit has reached the period, loses one period when
 * it fires and gains the run's units each time. The fixture requires nothing scheduled after each
 * test and the idle count back where it started, after a final timers_run(0) that lets freed or
 * finished timers leave their lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/timers.h"

namespace {

struct firing_log {
  std::vector<int> ticks;  // tick numbers at which the timer fired
  // Current tick, raised by run_ticks before each run, so the first run is tick 1.
  int tick = 0;
};

// Callback in the timer's signature; user carries the firing_log to append to.
void note_firing(void* user, krel_timer*) {
  auto* log = static_cast<firing_log*>(user);
  log->ticks.push_back(log->tick);
}

// Runs the timers as the main timer does, 20 units per tick.
void run_ticks(firing_log& log, int count) {
  for (int i = 0; i < count; ++i) {
    ++log.tick;
    timers_run(20);
  }
}

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Idle count before the test, compared in TearDown to catch a timer that was never freed.
    idle_before_ = timers_idle_count();
    ASSERT_EQ(timers_scheduled_count(), 0);
  }
  void TearDown() override {
    timers_run(0);  // lets freed or finished timers leave the lists
    EXPECT_EQ(timers_scheduled_count(), 0);
    EXPECT_EQ(timers_idle_count(), idle_before_) << "every timer a test made was freed";
  }
  int idle_before_ = 0;
};

TEST_F(TimersTest, NewTimerIsIdleWithItsDefaults) {
  krel_timer* timer = timer_create();
  EXPECT_TRUE(timer->idle);
  EXPECT_EQ(timer->fire_count, -1);
  EXPECT_EQ(timer->limit, 0);
  EXPECT_EQ(timer->credit, 0);
  EXPECT_EQ(timer->period, 200);
  EXPECT_EQ(timers_idle_count(), idle_before_ + 1);
  timer_free(timer);
}

TEST_F(TimersTest, CountedTimerFiresExactlyLimitTimesEveryPeriod) {
  struct case_row {
    int limit, period;
    std::vector<int> ticks;
  };
  // At 20 units per tick, period 200 refires every 10 ticks: 1, 11, 21. Period 30 gives 1 then 3:
  // credit 30 fires at tick 1 leaving 20, tick 2 raises it to 40 without firing, and tick 3 fires.
  for (const case_row& row : {case_row{3, 200, {1, 11, 21}}, case_row{1, 40, {1}}, case_row{4, 20, {1, 2, 3, 4}},
                              case_row{2, 30, {1, 3}}}) {
    firing_log log;
    krel_timer* timer = timer_create();
    timer->callback = note_firing;
    timer->user_data = &log;
    timer_start_counted(timer, row.limit, row.period);
    run_ticks(log, 100);
    EXPECT_EQ(log.ticks, row.ticks) << "limit " << row.limit << " period " << row.period;
    EXPECT_TRUE(timer->idle);
    EXPECT_EQ(timers_scheduled_count(), 0) << "a finished timer returns to the idle set";
    timer_free(timer);
  }
}

TEST_F(TimersTest, FlashTimerBlinksTwentyTimes) {
  firing_log log;
  // Twenty firings from tick 1 to tick 191 fit nineteen gaps of ten ticks.
  krel_timer* timer = flash_timer(note_firing, &log);
  run_ticks(log, 500);
  ASSERT_EQ(log.ticks.size(), 20u);
  EXPECT_EQ(log.ticks.front(), 1);
  EXPECT_EQ(log.ticks.back(), 191);
  timer_free(timer);
}

TEST_F(TimersTest, RepeatingTimerRunsUntilFreedWhileScheduled) {
  firing_log log;
  krel_timer* timer = timer_create();
  timer->callback = note_firing;
  timer->user_data = &log;
  // Period 100 fires every five ticks, 1, 6, ..., 46: ten firings in 50 ticks.
  timer_start_repeating(timer, 100);
  run_ticks(log, 50);
  EXPECT_EQ(log.ticks.size(), 10u);
  EXPECT_EQ(log.ticks[1], 6);
  timer_free(timer);  // scheduled: only marked
  EXPECT_TRUE(timer->deleted);
  // The marked timer fires no more, and TearDown's run removes it.
  run_ticks(log, 50);
  EXPECT_EQ(log.ticks.size(), 10u);
}

TEST_F(TimersTest, FreeBeforeFirstRunAndDeletedTimerNotStarted) {
  firing_log log;
  krel_timer* timer = timer_create();
  timer->callback = note_firing;
  timer->user_data = &log;
  timer_start_repeating(timer, 20);
  timer_free(timer);  // still on the pending list
  // Starting a timer already marked deleted must not put it back on the schedule.
  timer_start_repeating(timer, 20);
  run_ticks(log, 5);
  EXPECT_TRUE(log.ticks.empty());
}

void free_self(void* user, krel_timer* timer) {
  ++*static_cast<int*>(user);
  timer_free(timer);
}

TEST_F(TimersTest, TimerMayFreeItselfFromItsCallback) {
  int calls = 0;
  krel_timer* timer = timer_create();
  timer->callback = free_self;
  timer->user_data = &calls;
  timer_start_repeating(timer, 20);
  // The callback frees its own timer in the first run, and the second run must not call it again.
  timers_run(20);
  timers_run(20);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, FinishedTimerCanBeRestartedOrFreedBeforeTheNextRun) {
  firing_log log;
  krel_timer* timer = timer_create();
  timer->callback = note_firing;
  timer->user_data = &log;
  timer_start_counted(timer, 1, 20);
  run_ticks(log, 1);  // fires and stops, but stays on the active list until the next run
  EXPECT_TRUE(timer->idle);
  // The finished timer is still on the active list yet can be started again; with limit 2 it fires
  // on ticks 2 and 3.
  timer_start_counted(timer, 2, 20);
  run_ticks(log, 5);
  EXPECT_EQ(log.ticks, (std::vector<int>{1, 2, 3}));

  krel_timer* other = timer_create();
  timer_start_counted(other, 1, 20);
  timers_run(20);
  timer_free(other);  // marked; freed by the next run rather than while still linked
  timers_run(20);
  timer_free(timer);
}

TEST_F(TimersTest, CreditAccumulatesTwentyPerTick) {
  krel_timer* timer = timer_create();
  timer_start_repeating(timer, 200);
  EXPECT_EQ(timer->credit, 200);
  timers_run(20);  // fires: 200 - 200 + 20
  EXPECT_EQ(timer->credit, 20);
  EXPECT_EQ(timer->fire_count, 0);
  for (int i = 0; i < 8; ++i) timers_run(20);
  // Eight runs raise 20 to 180 without firing, the next brings it to 200 still unfired, and only
  // the run after that fires.
  EXPECT_EQ(timer->credit, 180);
  EXPECT_EQ(timer->fire_count, 0);
  timers_run(20);
  EXPECT_EQ(timer->credit, 200);
  timers_run(20);
  EXPECT_EQ(timer->fire_count, 1);
  timer_free(timer);
}

}  // namespace
