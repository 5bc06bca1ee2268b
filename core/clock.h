// The program clock: milliseconds that follow the calendar clock but never run backwards,
// and the loop clock the main loop reads once per iteration for every socket deadline.
#pragma once

#include <cstdint>

int64_t now_ms();
int64_t now_seconds();
int64_t now_us();

// Sources of the clock, replaceable so tests can drive counter wrap and calendar jumps.
struct krel_clock_sources {
  int64_t (*calendar_seconds)();
  uint32_t (*tick_ms)();  // a 32-bit millisecond counter that wraps
};
void clock_set_sources(const krel_clock_sources& sources);
void clock_reset_for_test();

// The loop clock (read at the start of every main-loop iteration).
struct krel_loop_clock {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};
extern krel_loop_clock loop_clock;
void update_loop_clock();
