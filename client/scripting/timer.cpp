/*
 * Keeps each timer's due time on the clock the engine passes in. place sets a new timer's first
 * due time from the last tick seen, take_due collects the due timers each tick and moves them on,
 * and set_enabled_from_now restarts a switched-on timer's period. A due time of -1 marks a timer
 * made before any tick; the first take_due fills it in.
 */
#include "client/scripting/timer.h"

#include <algorithm>

void timer_list::place(timer_entry& timer) const {
  timer.due_ms = now_ms_ < 0 ? -1 : now_ms_ + timer.interval_ms;
}

std::vector<std::shared_ptr<timer_entry>> timer_list::take_due(int64_t now_ms) {
  now_ms_ = now_ms;
  std::vector<std::shared_ptr<timer_entry>> due;
  for (const auto& timer : items()) {
    if (timer->due_ms < 0) timer->due_ms = now_ms + timer->interval_ms;
    if (timer->enabled && timer->due_ms <= now_ms) due.push_back(timer);
  }
  // The stable sort keeps definition order among timers due at the same time.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->due_ms < b->due_ms; });
  for (const auto& timer : due) {
    if (timer->repeating) {
      timer->due_ms += timer->interval_ms;
      // With interval 100, due 100 and now 450, the due time becomes 200, still past, so it is set
      // to 550 and the timer fires once.
      if (timer->due_ms <= now_ms) timer->due_ms = now_ms + timer->interval_ms;
    } else {
      remove(timer->id);
    }
  }
  return due;
}

int timer_list::set_enabled_from_now(int id, std::string_view group, bool enabled) {
  int count = 0;
  for (const auto& timer : items()) {
    if (group.empty() ? timer->id == id : timer->group == group) {
      if (enabled && !timer->enabled) place(*timer);
      timer->enabled = enabled;
      ++count;
    }
  }
  return count;
}
