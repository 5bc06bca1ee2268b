// What aliases, triggers, timers and event handlers share: an id, a group, an on/off switch and
// an action (command text or a Lua function), and the list that holds them in definition order.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct script_action {
  std::string text;        // command lines, used when function_ref is none
  int function_ref = -2;   // Lua registry reference (LUA_NOREF when text)
  std::string site;        // "init.lua:12": where the script defined it, for error messages
  bool is_function() const { return function_ref > 0; }
};

struct script_item {
  int id = 0;
  std::string group;
  bool enabled = true;
  bool removed = false;  // taken out while a callback may still hold it
  script_action action;
};

// Items in definition order. Callbacks may add and remove while a line is being handled, so
// the list hands out shared pointers and marks removed items instead of freeing them in use.
template <typename T>
class item_list {
 public:
  void add(std::shared_ptr<T> item) {
    items_.push_back(std::move(item));
    ++generation_;
  }
  // The removed item, or null when no item has that id.
  std::shared_ptr<T> remove(int id) {
    auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& item) { return item->id == id; });
    if (it == items_.end()) return nullptr;
    std::shared_ptr<T> item = *it;
    item->removed = true;
    items_.erase(it);
    ++generation_;
    return item;
  }
  // Switches the item with this id, or every item of this group; the number switched.
  int set_enabled(int id, std::string_view group, bool enabled) {
    int count = 0;
    for (auto& item : items_) {
      if (group.empty() ? item->id == id : item->group == group) {
        item->enabled = enabled;
        ++count;
      }
    }
    return count;
  }
  void clear() {
    for (auto& item : items_) item->removed = true;
    items_.clear();
    ++generation_;
  }
  size_t size() const { return items_.size(); }
  const std::vector<std::shared_ptr<T>>& items() const { return items_; }
  // Changes whenever the membership changes (prefilters rebuild on it).
  unsigned generation() const { return generation_; }

 private:
  std::vector<std::shared_ptr<T>> items_;
  unsigned generation_ = 0;
};
