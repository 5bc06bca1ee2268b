// The process event queue: any thread posts delayed events; the main loop runs the due ones.
// Posting takes only the pending list's mutex; running takes the active list's mutex and,
// inside it, briefly the pending one. Events fire on the main thread with the active mutex held,
// so an event's action must not run the queue itself (a nested run_events() does nothing).
#pragma once

#include <cstdint>

class krel_event_base {
 public:
  krel_event_base() = default;
  krel_event_base(const krel_event_base&) = delete;
  krel_event_base& operator=(const krel_event_base&) = delete;
  virtual ~krel_event_base() = default;
  virtual void fire() = 0;

  krel_event_base* next = nullptr;
  int64_t due_us = 0;  // program clock, microseconds
};

// Calls function(text, i1, i2) with its own copy of the text (a null text stays null).
class krel_event_c1_i1_i2 : public krel_event_base {
 public:
  using function_type = void (*)(const char* text, int i1, int i2);
  krel_event_c1_i1_i2(function_type function, const char* text, int i1, int i2);
  ~krel_event_c1_i1_i2() override;
  void fire() override;

 private:
  function_type function_;
  char* text_;
  int i1_;
  int i2_;
};

// The queue owns the event from here on. Callable from any thread.
void post_event(krel_event_base* event, int64_t delay_ms);
// Fires and destroys every event that is due; called once per main-loop iteration.
void run_events();
// Events waiting in either list (for diagnostics and tests).
int pending_event_count();

// Routes the bulk allocator's notices through the queue (done at start-up; idempotent).
void event_queue_install_notice_poster();
