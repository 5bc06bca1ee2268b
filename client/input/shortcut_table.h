// shortcut_table: the keys the main window's parts claim for themselves (a review key, a toggle),
// consulted by the command line before its own key handling, so a part adds a shortcut without
// an edit of the command line. A registration ends when its token goes: a part keeps the tokens
// and drops them on release. One table per main window; no process-wide table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/input/key_press.h"

class shortcut_table {
  struct state;

 public:
  // Removes the entry when it goes (or on reset). Safe to outlive the table.
  class registration {
   public:
    registration() = default;
    registration(registration&& other) noexcept { *this = std::move(other); }
    registration& operator=(registration&& other) noexcept;
    registration(const registration&) = delete;
    registration& operator=(const registration&) = delete;
    ~registration() { reset(); }
    void reset();
    bool active() const;

   private:
    friend class shortcut_table;
    registration(std::weak_ptr<state> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}
    std::weak_ptr<state> table_;
    std::uint64_t id_ = 0;
  };

  shortcut_table();
  shortcut_table(const shortcut_table&) = delete;
  shortcut_table& operator=(const shortcut_table&) = delete;

  // The key with exactly these modifiers (Control, Shift, Alt as in key_press). A later entry for
  // the same key comes first while it lasts, so a part may claim a key another part holds.
  [[nodiscard]] registration add(const key_press& key, std::function<void()> action);
  // Runs the action of the newest entry for the press; false when no entry has it.
  bool run(const key_press& press) const;

 private:
  std::shared_ptr<state> state_;
};

// A key press to register: a letter or digit (upper case) or another key, with its modifiers.
key_press shortcut_key(input_key key, bool control, bool shift, bool alt);
key_press shortcut_character(char character, bool control, bool shift, bool alt);
key_press shortcut_function(int number, bool control, bool shift, bool alt);  // F1 .. F12
