// event_hub: typed publish/subscribe between dispatch and whatever shows or speaks its data.
//
// Delivery is synchronous, on the publishing thread, in subscription order, so subscribers see
// events in the order the server sent them. A handler may publish (the nested event is delivered
// before the outer publish continues), subscribe (the new handler starts with the next event) or
// drop any subscription, its own included (a dropped handler is never called again, even for the
// event being delivered). Each hub is owned by one main window; there is no process-wide hub.
//
// An event type is a struct with a `static constexpr const char* event_name`, used to trace
// events that nobody serves (debug level 3), so nothing the server sends is dropped unseen.
//
// The hub also holds the configuration command words the server sends: the part
// that serves a word registers its handler, the dispatch runs the word the server sent. A word's
// handlers are kept and called like the subscribers of an event.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class event_hub {
  struct state;

 public:
  // Unsubscribes when it goes (or on reset). Safe to outlive the hub.
  class subscription {
   public:
    subscription() = default;
    subscription(subscription&& other) noexcept { *this = std::move(other); }
    subscription& operator=(subscription&& other) noexcept;
    subscription(const subscription&) = delete;
    subscription& operator=(const subscription&) = delete;
    ~subscription() { reset(); }
    void reset();
    bool active() const;

   private:
    friend class event_hub;
    subscription(std::weak_ptr<state> hub, const void* type, std::uint64_t id)
        : hub_(std::move(hub)), type_(type), id_(id) {}
    std::weak_ptr<state> hub_;
    const void* type_ = nullptr;
    std::uint64_t id_ = 0;
  };

  event_hub();
  event_hub(const event_hub&) = delete;
  event_hub& operator=(const event_hub&) = delete;

  template <class E, class F>
  [[nodiscard]] subscription subscribe(F&& handler) {
    auto erased = std::make_shared<const std::function<void(const void*)>>(
        [h = std::function<void(const E&)>(std::forward<F>(handler))](const void* event) {
          h(*static_cast<const E*>(event));
        });
    return subscription(state_, key<E>(), add(key<E>(), std::move(erased)));
  }

  template <class E>
  void publish(const E& event) {
    if (!deliver(key<E>(), &event)) trace_unserved(E::event_name);
  }

  template <class E>
  bool has_subscribers() const {
    return count(key<E>()) > 0;
  }

  // A configuration command word and its handler, given the action (the rest of the command).
  // Words match without regard to ASCII case; the token ends the registration.
  [[nodiscard]] subscription serve_command_word(std::string_view word, std::function<void(const char* action)> handler);
  // False when no handler serves the word.
  bool run_command_word(std::string_view word, const char* action);

 private:
  // One address per event type: the type's identity without RTTI.
  template <class E>
  static const void* key() {
    static const char tag = 0;
    return &tag;
  }

  using handler_ptr = std::shared_ptr<const std::function<void(const void*)>>;
  std::uint64_t add(const void* type, handler_ptr handler);
  // False when no subscriber was called.
  bool deliver(const void* type, const void* event);
  int count(const void* type) const;
  static void trace_unserved(const char* name);
  // One address per command word, like key<E>() per event type; null for a word never served.
  const void* word_key(std::string_view word, bool add_word);

  std::shared_ptr<state> state_;
};
