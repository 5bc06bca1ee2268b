#include <gtest/gtest.h>

#include <cstring>

#include "core/clock.h"
#include "core/string_buffer.h"

namespace {

// A hand-driven calendar and tick counter.
int64_t fake_calendar = 0;
uint32_t fake_tick = 0;
int64_t read_calendar() { return fake_calendar; }
uint32_t read_tick() { return fake_tick; }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_calendar = 1'700'000'000;
    fake_tick = 1000;
    clock_set_sources({read_calendar, read_tick});
  }
  void TearDown() override { clock_reset_for_test(); }
};

TEST_F(ClockTest, FirstReadingIsHalfwayIntoTheCalendarSecond) {
  EXPECT_EQ(now_ms(), 1'700'000'000'500);
  EXPECT_EQ(now_seconds(), 1'700'000'000);
  fake_tick += 250;
  EXPECT_EQ(now_us(), 1'700'000'000'750'000);
}

TEST_F(ClockTest, CounterWrapKeepsTheClockContinuous) {
  fake_tick = 4'294'967'000u;  // 296 ms before the 32-bit counter wraps
  int64_t before = now_ms();
  fake_tick = 4'294'967'295u;
  EXPECT_EQ(now_ms(), before + 295);
  // The calendar moves on with the tick, so no slew muddles the figures.
  fake_tick = 204;  // 500 ms after 'before', across the wrap
  fake_calendar += 1;
  EXPECT_EQ(now_ms(), before + 500);
  fake_tick = 1204;
  fake_calendar += 1;
  EXPECT_EQ(now_ms(), before + 1500);
}

TEST_F(ClockTest, CalendarJumpForwardIsFollowedFiveMillisecondsPerCall) {
  int64_t start = now_ms();
  fake_calendar += 60;
  int64_t previous = start;
  for (int call = 1; call <= 10; ++call) {
    int64_t value = now_ms();
    EXPECT_EQ(value, previous + 5) << "call " << call;
    previous = value;
  }
  // The tick has not moved; only the slew advanced the clock.
  EXPECT_EQ(previous, start + 50);
}

TEST_F(ClockTest, CalendarSetBackNeverMakesTheClockDecrease) {
  int64_t start = now_ms();
  fake_calendar -= 3600;
  int64_t previous = start;
  for (int call = 0; call < 2000; ++call) {
    fake_tick += 1;
    int64_t value = now_ms();
    ASSERT_GE(value, previous) << "call " << call;
    previous = value;
  }
  // Each call pulls the offset back 5 ms while the tick moves 1 ms, so the clock stands still
  // until the offset has caught up with the calendar.
  EXPECT_EQ(previous, start);
}

TEST_F(ClockTest, ClockMovesOnAgainOnceCaughtUpAfterSetBack) {
  now_ms();
  fake_calendar -= 1;  // one second back: about a hundred calls of -5 ms bring the raw value in line
  int64_t held = now_ms();
  for (int call = 0; call < 400; ++call) now_ms();
  EXPECT_EQ(now_ms(), held);
  fake_tick += 2000;
  fake_calendar += 2;
  EXPECT_GT(now_ms(), held);
}

TEST_F(ClockTest, LoopClockTakesOneReading) {
  update_loop_clock();
  EXPECT_EQ(loop_clock.seconds, 1'700'000'000);
  EXPECT_EQ(loop_clock.microseconds, 1'700'000'000'500'000);
}

TEST(ClockCalendarText, FormatsLikeCtimeWithoutLineEnd) {
  krel_string_buffer text("at ");
  format_ctime(0, text);
  // The local time zone decides the day; the shape is fixed.
  ASSERT_EQ(text.length(), 3 + 24) << text.text();
  EXPECT_EQ(std::strchr(text.text(), '\n'), nullptr);
  EXPECT_EQ(text.text()[3 + 3], ' ');
  EXPECT_TRUE(std::strstr(text.text(), "1970") || std::strstr(text.text(), "1969")) << text.text();
}

TEST(ClockCalendarText, UnconvertibleTimeSaysSo) {
  krel_string_buffer text;
  format_ctime(INT64_MAX, text);
  EXPECT_STREQ(text.text(), "ctime_s() failed");
}

TEST(ClockSleep, SleepsAtLeastTheGivenTime) {
  int64_t before = now_ms();
  sleep_ms(30);
  EXPECT_GE(now_ms() - before, 25);  // the real clock may slew by 5 ms
}

}  // namespace
