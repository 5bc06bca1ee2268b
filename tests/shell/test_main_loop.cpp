/*
 * Tests the main loop's lag notice and stall detector against a clock moved by hand. Before each
 * test the fixture swaps the clock sources for two fake counters, and after it restores the real
 * ones, so advance_ms is the only way time moves. A jump well beyond normal must give one lag
 * notice and move the loop's second forward without catching up. Intervals of more than one second
 * must be reported even at debug level 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "core/log.h"
#include "net/main_loop.h"
#include "tests/support/log_capture.h"

namespace {

// A calendar and tick counter the test moves by hand.
int64_t fake_calendar = 1700000000;
uint32_t fake_tick = 1000;
int64_t calendar_source() { return fake_calendar; }
uint32_t tick_source() { return fake_tick; }

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_calendar = 1700000000;
    fake_tick = 1000;
    clock_set_sources({calendar_source, tick_source});
  }
  void TearDown() override { clock_reset_for_test(); }

  // The calendar is derived from the tick, rounded to the nearest whole second since the start.
  // For example, 30000 ms gives +30; 20 ms more gives (30020 + 500) / 1000 = 30.
  void advance_ms(int64_t ms) {
    fake_tick += static_cast<uint32_t>(ms);
    fake_calendar = 1700000000 + (fake_tick - 1000 + 500) / 1000;
  }
};

TEST_F(MainLoop, ClockJumpRaisesOneLagNoticeAndIsNotCaughtUp) {
  log_capture log;
  debug_level = 3;
  ASSERT_EQ(main_loop_startup(), 1);
  int64_t start_second = last_loop_second;
  main_loop_iteration();
  EXPECT_EQ(log.text().find("lag detect"), std::string::npos);

  advance_ms(30000);
  log.clear();
  main_loop_iteration();
  EXPECT_NE(log.text().find("krel_server_main.info Server main loop lag detect - time skip of 30 seconds."),
            std::string::npos)
      << log.text();
  // last_loop_second jumps straight to the new second instead of stepping through the skipped
  // ones.
  EXPECT_EQ(last_loop_second, start_second + 30);

  advance_ms(20);
  log.clear();
  main_loop_iteration();
  advance_ms(1000);
  main_loop_iteration();
  EXPECT_EQ(log.text().find("lag detect"), std::string::npos) << log.text();
  EXPECT_EQ(last_loop_second, loop_clock.seconds);
}

TEST_F(MainLoop, StallDetectorReportsIntervalsAboveOneSecondWhateverTheLevel) {
  log_capture log;
  debug_level = 0;
  // Level 0 must still log; the stall limit is strictly above one second, and a negative interval
  // is printed as it is.
  loop_clock.microseconds = 5000000;
  reset_main_loop_stall_detector();
  loop_clock.microseconds += 1000000;  // exactly one second: quiet
  check_main_loop_stall();
  EXPECT_EQ(log.text(), "");
  loop_clock.microseconds += 1001000;
  check_main_loop_stall();
  EXPECT_EQ(log.text(), "Main loop stall detected - 1.001 seconds.\n");
  log.clear();
  loop_clock.microseconds -= 2000000;  // the clock went backwards
  check_main_loop_stall();
  EXPECT_EQ(log.text(), "Main loop stall detected - -2.000 seconds.\n");
}

}  // namespace
