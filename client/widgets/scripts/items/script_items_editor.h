// The dialog's lists without the toolkit: each kind of item as rows of text, the fields of one
// entry as the dialog shows them, and adding, replacing, removing and moving entries. An entry
// is checked before it goes in: a pattern the engine would not compile is refused with the
// compiler's message, a timer shorter than the engine's tick with the shortest allowed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "client/config/script_items.h"

enum class script_item_kind { alias, trigger, timer };

// What the dialog's fields hold; each kind uses its own part of it.
struct script_item_fields {
  std::string pattern;   // alias, trigger
  std::string commands;  // one command a line
  bool plain = false;    // trigger
  bool gag = false;      // trigger
  std::string colour;    // trigger
  std::string sound;     // trigger
  std::string seconds;   // timer, as typed ("2.5")
  bool repeating = true; // timer
};

// The longest pattern, command, colour or sound name the configuration file keeps.
inline constexpr size_t script_item_text_limit = 1000;
inline constexpr size_t script_item_command_limit = 100;

class script_items_editor {
 public:
  explicit script_items_editor(script_items items = {}) : items_(std::move(items)) {}

  const script_items& items() const { return items_; }
  size_t count(script_item_kind kind) const;
  // One line per entry, for the dialog's list.
  std::vector<std::string> rows(script_item_kind kind) const;
  // The fields of an entry, ready for editing again; empty fields (a new entry) past the end.
  script_item_fields fields(script_item_kind kind, size_t index) const;

  // "" when the entry went in; otherwise why it was refused, and nothing changed.
  std::string add(script_item_kind kind, const script_item_fields& fields);
  std::string replace(script_item_kind kind, size_t index, const script_item_fields& fields);
  void remove(script_item_kind kind, size_t index);
  // One place up (delta -1) or down (+1); false at either end. Order matters: the first alias
  // that matches a typed line is the one that expands it.
  bool move(script_item_kind kind, size_t index, int delta);

 private:
  script_items items_;
};

// Each of these checks the fields of one kind and fills out; "" on success, else the reason.
std::string make_alias_item(const script_item_fields& fields, script_alias_item& out);
std::string make_trigger_item(const script_item_fields& fields, script_trigger_item& out);
std::string make_timer_item(const script_item_fields& fields, script_timer_item& out);

// "2.5" for 2500 ms, "0.02" for 20: no locale decides the decimal point.
std::string seconds_text(int milliseconds);
