// The behaviour of the command line without its widget: key routing, sending a line, walking the
// histories and pasting, over an edit_line. The widget feeds it key presses and implements the
// four operations of command_line_handler (the editor supplies what they do).
#pragma once

#include <string>

#include "client/input/command_history.h"
#include "client/input/edit_line.h"
#include "client/input/key_press.h"
#include "client/input/shortcut_table.h"
#include "client/input/word_completion.h"

inline constexpr int history_line_limit = 10000;  // longer lines are sent but not remembered

class command_line_handler {
 public:
  virtual ~command_line_handler() = default;
  // Each returns nonzero when it consumed the event.
  virtual int wheel_lines(int count) = 0;
  virtual int send_line(const std::string& text) = 0;
  virtual int keypad_command(int code, bool repeat) = 0;
  virtual int control_key(const key_press& press, edit_line& line) = 0;
};

class command_line_model {
 public:
  explicit command_line_model(int history_capacity = 100) : histories(history_capacity) {}

  // True when the press was consumed; false lets the entry control handle it.
  bool key_down(const key_press& press, edit_line& line, command_line_handler& handler);
  void key_up() { key_down_seen_ = false; }

  void send(edit_line& line, command_line_handler& handler);
  void history_up(edit_line& line);
  void history_down(edit_line& line);
  // Game text from the clipboard replaces the selection or goes in at the cursor.
  void paste(edit_line& line, const std::string& game_text);
  // Accumulates wheel rotation and passes on the whole steps crossed.
  void wheel(int rotation, int step, command_line_handler& handler);

  void select_history(const std::string& name) { histories.select_history(name); }
  void hide_input() { hidden = true; }
  void show_input() { hidden = false; }
  bool is_hidden() const { return hidden; }

  command_history_set histories;
  // What Tab completes from: the server's lines reach it from outside, the sent lines from send().
  word_completion words;
  bool hidden = false;
  bool pushthrough = false;
  bool keypad_walking = true;
  // The parts' own keys, which come before every key of the command line; null without any.
  const shortcut_table* shortcuts = nullptr;

 private:
  bool route_with_whole_text_selected(const key_press& press, edit_line& line);
  bool cursor_at_edge_consumes(const key_press& press, const edit_line& line) const;

  completion_cycle completion_;
  bool key_down_seen_ = false;
  key_press last_key_;
  bool last_key_had_control_ = false;
  int wheel_total_ = 0;
};

// Conversions between the entry control's wide text and UTF-8.
std::string utf8_from_wide(const std::wstring& text);
std::wstring wide_from_utf8(const std::string& text);
