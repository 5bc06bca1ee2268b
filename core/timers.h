// Animation timers, main thread only: credits handed out by the main timer (20 units per tick)
// drive blinking frames, colour flashes, map animation and drag scroll. A timer fires on the
// first run after it was started and then once per period units.
#pragma once

struct krel_timer;
using krel_timer_callback = void (*)(void* user_data, krel_timer* timer);

struct krel_timer {
  bool deleted = false;    // freed while scheduled; the next run frees it
  bool idle = true;        // not scheduled
  bool repeating = false;  // started by timer_start_repeating
  int fire_count = -1;     // firings so far minus one
  int limit = 0;           // firings after which the timer stops; 0 means no limit
  int credit = 0;          // accumulated units
  int period = 200;        // units between firings
  krel_timer_callback callback = nullptr;
  void* user_data = nullptr;

  // Which of the timer collections holds the timer, and the link within the pending and active
  // lists. A timer marked idle can still sit on the active list until the next run takes it off.
  enum class place { idle_set, pending, active } where = place::idle_set;
  krel_timer* next = nullptr;
};

// A new idle timer (fire count -1, limit 0, credit 0, period 200).
krel_timer* timer_create();
// Schedule a timer that stops after limit firings; a deleted timer is not started.
void timer_start_counted(krel_timer* timer, int limit, int period);
void timer_start_repeating(krel_timer* timer, int period);
// Frees an idle timer at once; a scheduled one is marked and freed by the next run.
void timer_free(krel_timer* timer);
// 20 firings of 200 units, for blinking.
krel_timer* flash_timer(krel_timer_callback callback, void* user_data);
// Advances every scheduled timer by elapsed units, firing those whose credit covers a period.
void timers_run(int elapsed);

// Counts of the collections (diagnostics and tests).
int timers_idle_count();
int timers_scheduled_count();
