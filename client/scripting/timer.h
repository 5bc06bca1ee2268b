// Timers on the client's tick: the engine is given the time, so tests choose it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/scripting/script_item.h"

inline constexpr int64_t shortest_timer_ms = 20;  // one tick of the client's main timer

struct timer_entry : script_item {
  int64_t interval_ms = 0;
  int64_t due_ms = -1;  // -1: not yet placed on the clock (made before the first tick)
  bool repeating = false;
};

class timer_list : public item_list<timer_entry> {
 public:
  // The time the list last saw, -1 before the first tick.
  int64_t now() const { return now_ms_; }
  // A new timer counts from the last tick it saw (or from the first tick, made before it).
  void place(timer_entry& timer) const;
  // The enabled timers due at now_ms, earliest first, each moved to its next time (a repeating
  // one) or taken out of the list (a single one). A timer late by several periods fires once.
  std::vector<std::shared_ptr<timer_entry>> take_due(int64_t now_ms);
  // Switching a timer on starts its period again from the last tick.
  int set_enabled_from_now(int id, std::string_view group, bool enabled);

 private:
  int64_t now_ms_ = -1;
};
