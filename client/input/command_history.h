// Per-phase command histories of the command line. A list has capacity + 2 entries: entry 0 is
// always empty (the line "below" the edit line), entry 1 is the edit line put aside while the
// player looks through the history, entries 2 .. capacity + 1 are earlier commands, newest at 2.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class command_history_list {
 public:
  explicit command_history_list(int capacity);

  int capacity() const { return capacity_; }
  int last_index() const { return capacity_ + 1; }
  // Null when the entry does not exist.
  const std::string* entry(int index) const;
  void set_entry(int index, const std::string& text);
  // A new command at index 2, unless it repeats entry 2; the oldest entry falls off the end.
  void remember(const std::string& text);

  int position = 1;         // index of the entry on display
  int stored_position = 1;  // position kept while another list is in use

 private:
  int capacity_;
  std::vector<std::optional<std::string>> entries_;
};

class command_history_set {
 public:
  explicit command_history_set(int capacity);

  // Keep the current list's position, switch to the named list (made on first use) and resume at
  // its own position. A new "disconnected" list offers "connect" as its first earlier command.
  void select_history(const std::string& name);
  command_history_list& current() { return *current_; }
  const command_history_list& current() const { return *current_; }
  const std::string& current_name() const { return current_name_; }

 private:
  command_history_list& list_named(const std::string& name);

  int capacity_;
  std::map<std::string, command_history_list> lists_;
  command_history_list* current_;
  std::string current_name_;
};
