/*
 * Keeps key/action entries in a shared state that registration tokens reach through weak pointers.
 * A token removes its own entry by id when it is reset or destroyed, and does nothing once the
 * table is gone. add appends an entry with a fresh id. run searches from the newest entry back, so
 * a later claim of the same key hides an earlier one until its token goes.
 */
#include "client/input/shortcut_table.h"

#include <algorithm>

struct shortcut_table::state {
  struct entry {
    std::uint64_t id;
    key_press key;
    // The action is held by a shared_ptr so that run can keep it alive while the action erases its
    // own entry.
    std::shared_ptr<const std::function<void()>> action;
  };
  std::vector<entry> entries;
  // Ids start at 1, so an id of 0 in a token matches no entry.
  std::uint64_t next_id = 1;
};

shortcut_table::registration& shortcut_table::registration::operator=(registration&& other) noexcept {
  if (this != &other) {
    // The entry this token already holds is removed first, so it is not left behind.
    reset();
    table_ = std::move(other.table_);
    id_ = other.id_;
    // Zeroing the source's id, together with its moved-out weak pointer, leaves its destructor
    // nothing to remove.
    other.id_ = 0;
  }
  return *this;
}

void shortcut_table::registration::reset() {
  if (auto table = table_.lock()) {
    std::erase_if(table->entries, [this](const state::entry& e) { return e.id == id_; });
  }
  table_.reset();
  id_ = 0;
}

bool shortcut_table::registration::active() const {
  auto table = table_.lock();
  return table && std::any_of(table->entries.begin(), table->entries.end(),
                              [this](const state::entry& e) { return e.id == id_; });
}

shortcut_table::shortcut_table() : state_(std::make_shared<state>()) {}

shortcut_table::registration shortcut_table::add(const key_press& key, std::function<void()> action) {
  std::uint64_t id = state_->next_id++;
  state_->entries.push_back({id, key, std::make_shared<const std::function<void()>>(std::move(action))});
  return registration(state_, id);
}

bool shortcut_table::run(const key_press& press) const {
  for (auto it = state_->entries.rbegin(); it != state_->entries.rend(); ++it) {
    const key_press& k = it->key;
    // Modifiers must match exactly, so a Control+K shortcut does not fire on Control+Shift+K.
    if (same_key(k, press) && k.control == press.control && k.shift == press.shift && k.alt == press.alt) {
      // The action may drop entries, its own included: it runs from its own reference.
      auto action = it->action;
      (*action)();
      return true;
    }
  }
  return false;
}

key_press shortcut_key(input_key key, bool control, bool shift, bool alt) {
  key_press k;
  k.key = key;
  k.control = control;
  k.shift = shift;
  k.alt = alt;
  return k;
}

key_press shortcut_character(char character, bool control, bool shift, bool alt) {
  key_press k = shortcut_key(input_key::character, control, shift, alt);
  // Letters are stored in upper case, as key presses report them, so 'k' and 'K' register the same
  // key.
  k.character = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
  return k;
}

key_press shortcut_function(int number, bool control, bool shift, bool alt) {
  key_press k = shortcut_key(input_key::function, control, shift, alt);
  k.function_number = number;
  return k;
}
