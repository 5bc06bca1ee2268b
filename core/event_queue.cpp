#include "core/event_queue.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "core/clock.h"
#include "core/log.h"

namespace {

class krel_event_queue {
 public:
  void post(krel_event_base* event, int64_t delay_ms) {
    event->due_us = now_us() + delay_ms * 1000;
    event->next = nullptr;
    std::lock_guard<std::mutex> lock(pending_mutex_);
    // Kept in posting order, so events due at the same time fire in the order they were posted.
    *pending_tail_ = event;
    pending_tail_ = &event->next;
    ++pending_count_;
  }

  void run() {
    // Ordinary code must not recurse into the queue; an event that tries is ignored rather than
    // left to deadlock on the active mutex.
    if (running_thread_.load() == std::this_thread::get_id()) return;
    int64_t t = now_us();
    std::lock_guard<std::mutex> active_lock(active_mutex_);
    running_thread_ = std::this_thread::get_id();
    krel_event_base* arrived = nullptr;
    {
      std::lock_guard<std::mutex> lock(pending_mutex_);
      arrived = pending_;
      pending_ = nullptr;
      pending_tail_ = &pending_;
      active_count_ += pending_count_.exchange(0);
    }
    // Arrivals are mostly in due order already, so each insertion resumes where the last ended.
    krel_event_base** link = &active_;
    int64_t previous_due = INT64_MIN;
    while (arrived) {
      krel_event_base* event = arrived;
      arrived = arrived->next;
      if (event->due_us < previous_due) link = &active_;
      while (*link && (*link)->due_us <= event->due_us) link = &(*link)->next;
      event->next = *link;
      *link = event;
      link = &event->next;
      previous_due = event->due_us;
    }
    // The list is ordered by due time, so the due events are exactly a prefix of it.
    while (active_ && !(active_->due_us > 0 && active_->due_us > t)) {
      krel_event_base* event = active_;
      active_ = event->next;
      --active_count_;
      event->next = nullptr;
      event->fire();
      delete event;
    }
    running_thread_ = std::thread::id{};
  }

  // Lock-free, so an event's action may ask too.
  int count() const { return active_count_.load() + pending_count_.load(); }

 private:
  std::mutex active_mutex_;
  std::mutex pending_mutex_;
  krel_event_base* active_ = nullptr;
  krel_event_base* pending_ = nullptr;
  krel_event_base** pending_tail_ = &pending_;
  std::atomic<int> active_count_{0};
  std::atomic<int> pending_count_{0};
  std::atomic<std::thread::id> running_thread_{};
};

// Never destroyed: worker threads may still post while the process ends.
krel_event_queue& queue() {
  static krel_event_queue* instance = new krel_event_queue;
  return *instance;
}

void post_deferred_notice(const char* text, int categories, int subsystem) {
  auto* event = new (std::nothrow) krel_event_c1_i1_i2(print_deferred_notice, text, categories, subsystem);
  if (!event) {
    print_deferred_notice(text, categories, subsystem);
    return;
  }
  post_event(event, 0);
}

const bool notice_poster_installed = (event_queue_install_notice_poster(), true);

}  // namespace

krel_event_c1_i1_i2::krel_event_c1_i1_i2(function_type function, const char* text, int i1, int i2)
    : function_(function), text_(text ? strdup(text) : nullptr), i1_(i1), i2_(i2) {}

krel_event_c1_i1_i2::~krel_event_c1_i1_i2() { std::free(text_); }

void krel_event_c1_i1_i2::fire() {
  if (function_) function_(text_, i1_, i2_);
}

void post_event(krel_event_base* event, int64_t delay_ms) {
  if (event) queue().post(event, delay_ms);
}

void run_events() { queue().run(); }

int pending_event_count() { return queue().count(); }

void event_queue_install_notice_poster() {
  (void)notice_poster_installed;
  set_deferred_notice_poster(post_deferred_notice);
}
