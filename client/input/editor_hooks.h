// Where the command line editor's keys reach the rest of the client: the main scrollback, the
// current channel display, fonts, settings, the map, popups, the clipboard and the command entry.
// Each entry is filled by the subsystem that owns the target; an empty entry does nothing (and
// says so in the debug log at level 3), so keys work before every widget exists.
#pragma once

#include <functional>
#include <string>

struct editor_hooks {
  // The main scrollback.
  std::function<bool()> scrollback_is_held;
  std::function<void()> scrollback_hold;
  std::function<void()> scrollback_release;  // follow new text again
  std::function<void(int lines)> scrollback_scroll_lines;  // negative: up
  std::function<void(int direction)> scrollback_scroll_half_page;  // -1 up, +1 down
  std::function<bool()> scrollback_has_selection;
  std::function<void()> scrollback_clear_selection;
  // The channel display of the current tab.
  std::function<bool()> channel_follows_new_text;
  std::function<void()> channel_release;
  std::function<void()> channel_clear_selection;
  // The text font one point larger (+1) or smaller (-1); the owner keeps the 3-point minimum,
  // makes the scrollback follow and stores the size.
  std::function<void(int delta)> step_text_font;
  // Character configuration: flip a 0/1 setting, or move a number within bounds.
  std::function<void(const char* key)> toggle_setting;
  std::function<void(const char* key, int delta, int minimum, int maximum)> adjust_setting;
  std::function<void()> toggle_automap;
  std::function<void(int delta)> step_automap_size;
  std::function<void(int number)> toggle_popup;  // 1 .. 10
  std::function<bool()> logged_in;
  std::function<void(const std::string& text)> set_clipboard;
  std::function<bool(std::string& game_text)> get_clipboard;
  // The command entry (echo 1 for the user's own lines) and raw bytes to the server.
  std::function<void(const std::string& text, int echo)> process_command_line;
  std::function<void(const std::string& bytes)> send_to_server;
  std::function<bool()> locking_scrollback_enable;
};
