// Where the command line editor's keys reach the rest of the client: the main scrollback, the
// current channel display, fonts, settings, the map, the clipboard and the command entry.
// The main window's command line part implements it over the real windows; tests record the
// calls. Every default only traces at level 3, so a key whose target is not there is seen in the
// debug log and otherwise does nothing.
#pragma once

#include <string>

class editor_targets {
 public:
  virtual ~editor_targets() = default;

  // The main scrollback.
  virtual bool scrollback_is_held() { return not_there("scrollback_is_held"), false; }
  virtual void scrollback_hold() { not_there("scrollback_hold"); }
  virtual void scrollback_release() { not_there("scrollback_release"); }  // follow new text again
  virtual void scrollback_scroll_lines(int /*lines*/) { not_there("scrollback_scroll_lines"); }  // negative: up
  virtual void scrollback_scroll_half_page(int /*direction*/) { not_there("scrollback_scroll_half_page"); }
  virtual bool scrollback_has_selection() { return not_there("scrollback_has_selection"), false; }
  virtual void scrollback_clear_selection() { not_there("scrollback_clear_selection"); }
  // Opens the scrollback's find bar and gives it the keyboard.
  virtual void scrollback_find() { not_there("scrollback_find"); }
  // The channel display of the current tab; without channel tabs it counts as following.
  virtual bool channel_follows_new_text() { return true; }
  virtual void channel_release() { not_there("channel_release"); }
  virtual void channel_clear_selection() { not_there("channel_clear_selection"); }
  // The text font one point larger (+1) or smaller (-1); the owner keeps the 3-point minimum,
  // makes the scrollback follow and stores the size.
  virtual void step_text_font(int /*delta*/) { not_there("step_text_font"); }
  // Character configuration: flip a 0/1 setting, or move a number within bounds.
  virtual void toggle_setting(const char* /*key*/) { not_there("toggle_setting"); }
  virtual void adjust_setting(const char* /*key*/, int /*delta*/, int /*minimum*/, int /*maximum*/) {
    not_there("adjust_setting");
  }
  virtual bool logged_in() { return not_there("logged_in"), false; }
  // Escape also stops a pending automatic reconnect; true when one was stopped.
  virtual bool cancel_reconnect() { return false; }
  virtual void set_clipboard(const std::string& /*text*/) { not_there("set_clipboard"); }
  virtual bool get_clipboard(std::string& /*game_text*/) { return not_there("get_clipboard"), false; }
  // The command entry (echo 1 for the user's own lines) and raw bytes to the server.
  virtual void process_command_line(const std::string& /*text*/, int /*echo*/) { not_there("process_command_line"); }
  virtual void send_to_server(const std::string& /*bytes*/) { not_there("send_to_server"); }
  virtual bool locking_scrollback_enable() { return not_there("locking_scrollback_enable"), false; }

 protected:
  static void not_there(const char* name);
};
