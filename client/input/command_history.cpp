/*
 * Shifts commands through fixed-size lists of optional entries and switches between named lists,
 * keeping each list's browsing position across switches.
 */
#include "client/input/command_history.h"

command_history_list::command_history_list(int capacity)
    : capacity_(capacity < 1 ? 1 : capacity), entries_(capacity_ + 2) {
  // Only entries 0 and 1 start as empty strings; the others stay absent, and entry() returns null
  // for them until they are filled.
  entries_[0] = std::string();
  entries_[1] = std::string();
}

const std::string* command_history_list::entry(int index) const {
  if (index < 0 || index > last_index() || !entries_[index]) return nullptr;
  return &*entries_[index];
}

void command_history_list::set_entry(int index, const std::string& text) {
  if (index < 1 || index > last_index()) return;  // entry 0 stays empty
  entries_[index] = text;
}

void command_history_list::remember(const std::string& text) {
  if (entries_[2] && *entries_[2] == text) return;
  // With capacity 3 (last index 4), old entries 2 and 3 move to 3 and 4, and old entry 4 is lost.
  for (int i = last_index(); i > 2; --i) entries_[i] = std::move(entries_[i - 1]);
  entries_[2] = text;
}

command_history_set::command_history_set(int capacity) : capacity_(capacity) {
  current_name_ = "default";
  // current_ points into a std::map, whose elements keep their address when others are added.
  current_ = &list_named(current_name_);
}

command_history_list& command_history_set::list_named(const std::string& name) {
  auto found = lists_.find(name);
  if (found != lists_.end()) return found->second;
  auto& made = lists_.emplace(name, command_history_list(capacity_)).first->second;
  if (name == "disconnected") made.set_entry(2, "connect");
  return made;
}

void command_history_set::select_history(const std::string& name) {
  current_->stored_position = current_->position;
  current_ = &list_named(name);
  current_name_ = name;
  current_->position = current_->stored_position;
}
