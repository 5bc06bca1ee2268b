// The command line as a part: the framed input window at the bottom of the main area. It follows
// the dispatch's events (hidden input, histories, pushthrough, frame flash) and is the target of
// the editor's keys, which reach the scrollback, the channel tab, the map, the settings and the
// command entry.
#pragma once

#include <functional>

#include "client/dispatch/config_words.h"
#include "client/input/editor_targets.h"
#include "client/widgets/main_window_part.h"

class krel_input_window;
class krel_textctrl_model;
class tavik_command_line_editor;

class command_line_part : public main_window_part, public editor_targets {
 public:
  void create(main_window_services& window) override;
  void attach(event_hub& events) override;
  void describe_for_layout(layout_parts& parts) override;
  void apply_layout(const layout_result& result) override;
  void setting_changed(character_config_key key, const character_config& config) override;
  void apply_all_settings(const character_config& config) override;
  void play_state_changed(play_state state) override;

  // Null before create and after the window is gone.
  tavik_command_line_editor* editor();
  void focus();

  // The server's echo switch, the session's history and pushthrough reach these as events.
  void hide_input();
  void show_input();
  void select_history(const char* name);
  void set_pushthrough(int on);
  // The input window's frame flash.
  void flash_frame();

  // editor_targets
  bool scrollback_is_held() override;
  void scrollback_hold() override;
  void scrollback_release() override;
  void scrollback_scroll_lines(int lines) override;
  void scrollback_scroll_half_page(int direction) override;
  bool scrollback_has_selection() override;
  void scrollback_clear_selection() override;
  void scrollback_find() override;
  bool channel_follows_new_text() override;
  void channel_release() override;
  void channel_clear_selection() override;
  void step_text_font(int delta) override;
  void toggle_setting(const char* key) override;
  void adjust_setting(const char* key, int delta, int minimum, int maximum) override;
  bool logged_in() override;
  bool cancel_reconnect() override;
  void set_clipboard(const std::string& text) override;
  bool get_clipboard(std::string& game_text) override;
  void process_command_line(const std::string& text, int echo) override;
  void send_to_server(const std::string& bytes) override;
  bool locking_scrollback_enable() override;

 private:
  krel_textctrl_model* scrollback();
  channel_tab_keys* channel_tab();
  void apply_command_line_settings();

  main_window_services* window_ = nullptr;
  krel_input_window* input_window_ = nullptr;
};

// "input_window flash" from the server: the command line's frame flashes.
inline event_hub::subscription serve_input_window_word(event_hub& events, std::function<void()> flash) {
  return events.serve_command_word("input_window", flash_word("parse_cmd_input_window", std::move(flash)));
}
