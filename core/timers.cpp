#include "core/timers.h"

#include <unordered_set>

namespace {

struct timer_lists {
  std::unordered_set<krel_timer*> idle;
  krel_timer* pending = nullptr;
  krel_timer* active = nullptr;
};

timer_lists& lists() {
  static timer_lists instance;
  return instance;
}

void return_to_idle_set(krel_timer* timer) {
  timer->where = krel_timer::place::idle_set;
  timer->next = nullptr;
  lists().idle.insert(timer);
}

void start(krel_timer* timer, int limit, int period, bool repeating) {
  if (!timer || timer->deleted) return;
  timer->limit = limit;
  timer->period = period;
  timer->repeating = repeating;
  timer->credit = period;
  timer->fire_count = -1;
  timer->idle = false;
  // A timer already on the pending or active list stays where it is; linking it a second time
  // would tie the list into a loop.
  if (timer->where == krel_timer::place::idle_set) {
    lists().idle.erase(timer);
    timer->where = krel_timer::place::pending;
    timer->next = lists().pending;
    lists().pending = timer;
  }
}

}  // namespace

krel_timer* timer_create() {
  auto* timer = new krel_timer;
  lists().idle.insert(timer);
  return timer;
}

void timer_start_counted(krel_timer* timer, int limit, int period) { start(timer, limit, period, false); }

void timer_start_repeating(krel_timer* timer, int period) { start(timer, 0, period, true); }

void timer_free(krel_timer* timer) {
  if (!timer) return;
  // Only a timer no list points at may go at once; one that has just stopped can still be on
  // the active list until the next run unlinks it.
  if (timer->where == krel_timer::place::idle_set) {
    lists().idle.erase(timer);
    delete timer;
    return;
  }
  timer->deleted = true;
}

krel_timer* flash_timer(krel_timer_callback callback, void* user_data) {
  krel_timer* timer = timer_create();
  timer->callback = callback;
  timer->user_data = user_data;
  timer_start_counted(timer, 20, 200);
  return timer;
}

void timers_run(int elapsed) {
  timer_lists& l = lists();
  while (l.pending) {
    krel_timer* timer = l.pending;
    l.pending = timer->next;
    if (timer->deleted) {
      delete timer;
    } else if (timer->idle) {
      return_to_idle_set(timer);
    } else {
      timer->where = krel_timer::place::active;
      timer->next = l.active;
      l.active = timer;
    }
  }
  krel_timer** link = &l.active;
  while (*link) {
    krel_timer* timer = *link;
    if (timer->deleted) {
      *link = timer->next;
      delete timer;
      continue;
    }
    if (timer->idle) {
      *link = timer->next;
      return_to_idle_set(timer);
      continue;
    }
    if (timer->credit >= timer->period) {
      ++timer->fire_count;
      timer->credit -= timer->period;
      if (timer->callback) timer->callback(timer->user_data, timer);
      // The callback may have freed or restarted the timer; a restart resets the fire count, so
      // the limit test below sees the fresh start.
      if (!timer->deleted && timer->limit > 0 && timer->limit == timer->fire_count + 1) timer->idle = true;
    }
    timer->credit += elapsed;
    link = &timer->next;
  }
}

int timers_idle_count() { return static_cast<int>(lists().idle.size()); }

int timers_scheduled_count() {
  int count = 0;
  for (krel_timer* t = lists().pending; t; t = t->next) ++count;
  for (krel_timer* t = lists().active; t; t = t->next) ++count;
  return count;
}
