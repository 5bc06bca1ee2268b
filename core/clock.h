// The program clock: milliseconds that follow the calendar clock but never run backwards,
// and the loop clock the main loop reads once per iteration for every socket deadline.
#pragma once

#include <cstdint>

class krel_string_buffer;

// 64-bit values of the program clock. A calendar change is followed by at most 5 ms per call.
int64_t now_ms();
int64_t now_seconds();  // now_ms() / 1000
int64_t now_us();       // now_ms() * 1000

// Sources of the clock, replaceable so tests can drive counter wrap and calendar jumps.
struct krel_clock_sources {
  int64_t (*calendar_seconds)();
  uint32_t (*tick_ms)();  // a 32-bit millisecond counter that wraps
};
// Installs sources and starts the clock afresh (the next now_ms() sets the offset again).
void clock_set_sources(const krel_clock_sources& sources);
void clock_reset_for_test();
// The current tick counter of the installed sources.
uint32_t clock_tick_ms();

void sleep_ms(int64_t milliseconds);

// Appends the calendar time text of the standard C form ("Sun Dec 13 00:35:06 2026") without its
// line end; on a failed conversion appends "ctime_s() failed".
void format_ctime(int64_t seconds, krel_string_buffer& buffer);

// The loop clock (read at the start of every main-loop iteration).
struct krel_loop_clock {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};
extern krel_loop_clock loop_clock;
void update_loop_clock();
