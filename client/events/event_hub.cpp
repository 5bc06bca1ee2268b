/*
 * Keeps a vector of handler slots for each event-type key and calls them in subscription order.
 * Command words get their keys from a map of lower-cased words and use the same slots and
 * delivery. Subscriptions hold the state only weakly, so they can outlive the hub, while a
 * delivery holds it strongly. Unsubscribing nulls a slot, and compaction erases nulled slots only
 * when no delivery of that type is running, which keeps valid the indices a running loop walks.
 */
#include "client/events/event_hub.h"

#include <algorithm>
#include <string>

#include "core/log.h"

namespace {

struct slot {
  std::uint64_t id = 0;
  // Null once unsubscribed; removed when no delivery of its type is under way.
  std::shared_ptr<const std::function<void(const void*)>> handler;
};

struct channel {
  std::vector<slot> slots;
  int delivering = 0;
  bool has_dropped = false;

  void compact() {
    // With nested deliveries of one type, only the end of the outermost one erases anything.
    if (delivering > 0 || !has_dropped) return;
    std::erase_if(slots, [](const slot& s) { return !s.handler; });
    has_dropped = false;
  }
};

}  // namespace

struct event_hub::state {
  std::map<const void*, channel> channels;
  // The mapped value's address is the word's channel key: std::map nodes stay put.
  std::map<std::string, char> words;
  std::uint64_t next_id = 1;
};

event_hub::event_hub() : state_(std::make_shared<state>()) {}

std::uint64_t event_hub::add(const void* type, handler_ptr handler) {
  // Ids start at 1 and only grow, so a subscription can use 0 to mean "none", and two
  // subscriptions never share an id.
  const std::uint64_t id = state_->next_id++;
  state_->channels[type].slots.push_back(slot{id, std::move(handler)});
  return id;
}

bool event_hub::deliver(const void* type, const void* event) {
  // Keeps the state alive should a handler destroy the hub's owner.
  std::shared_ptr<state> keep = state_;
  auto it = keep->channels.find(type);
  if (it == keep->channels.end()) return false;
  channel& ch = it->second;  // std::map nodes stay put while other types are added
  bool served = false;
  // Handlers added during this delivery sit past the end taken here and wait for the next event.
  const size_t end = ch.slots.size();
  ++ch.delivering;
  for (size_t i = 0; i < end; ++i) {
    handler_ptr handler = ch.slots[i].handler;  // a copy: the vector may grow under the call
    if (!handler) continue;
    served = true;
    (*handler)(event);
  }
  --ch.delivering;
  ch.compact();
  return served;
}

int event_hub::count(const void* type) const {
  auto it = state_->channels.find(type);
  if (it == state_->channels.end()) return 0;
  return static_cast<int>(std::count_if(it->second.slots.begin(), it->second.slots.end(),
                                        [](const slot& s) { return s.handler != nullptr; }));
}

const void* event_hub::word_key(std::string_view word, bool add_word) {
  std::string folded(word);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // operator[] inserts an absent word with a zero char, and that char's address is the key; "Look"
  // and "LOOK" give the same key.
  if (add_word) return &state_->words[folded];
  auto it = state_->words.find(folded);
  return it == state_->words.end() ? nullptr : &it->second;
}

event_hub::subscription event_hub::serve_command_word(std::string_view word,
                                                      std::function<void(const char* action)> handler) {
  const void* type = word_key(word, true);
  auto erased = std::make_shared<const std::function<void(const void*)>>(
      [h = std::move(handler)](const void* action) { h(*static_cast<const char* const*>(action)); });
  return subscription(state_, type, add(type, std::move(erased)));
}

bool event_hub::run_command_word(std::string_view word, const char* action) {
  const void* type = word_key(word, false);
  // Looks the word up without adding it, so an unknown word returns false and creates no channel.
  return type && deliver(type, &action);
}

void event_hub::trace_unserved(const char* name) {
  if (debug_level > 2) log_printf("event_hub: no subscriber for event '%s'.\n", name);
}

event_hub::subscription& event_hub::subscription::operator=(subscription&& other) noexcept {
  if (this != &other) {
    reset();
    hub_ = std::move(other.hub_);
    type_ = other.type_;
    id_ = other.id_;
    other.hub_.reset();
    other.id_ = 0;
  }
  return *this;
}

void event_hub::subscription::reset() {
  std::shared_ptr<state> hub = hub_.lock();
  hub_.reset();
  // A hub that is already gone, or a moved-from or reset subscription (id 0), leaves nothing to
  // clear.
  if (!hub || id_ == 0) return;
  auto it = hub->channels.find(type_);
  if (it != hub->channels.end()) {
    channel& ch = it->second;
    for (slot& s : ch.slots) {
      if (s.id == id_) {
        s.handler.reset();
        ch.has_dropped = true;
      }
    }
    // Inside a delivery of the same type, compact does nothing, and the slot stays null until that
    // delivery ends.
    ch.compact();
  }
  id_ = 0;
}

bool event_hub::subscription::active() const {
  std::shared_ptr<state> hub = hub_.lock();
  if (!hub || id_ == 0) return false;
  auto it = hub->channels.find(type_);
  if (it == hub->channels.end()) return false;
  for (const slot& s : it->second.slots)
    if (s.id == id_) return s.handler != nullptr;
  return false;
}
