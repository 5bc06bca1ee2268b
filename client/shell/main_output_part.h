// The main output window as a part: the scrollback that fills the main window between the status
// widgets and the channel window. It follows the display settings (palette, themes, fonts, scroll
// bar, colour flash, tooltips, links), repaints once after each batch of received text and passes
// on a prompt line that arrived without a line end.
#pragma once

#include <functional>

#include "client/dispatch/config_words.h"
#include "client/widgets/main_window_part.h"

class krel_main_ansi_display;
class widget_look;

class main_output_part : public main_window_part {
 public:
  void create(main_window_services& window) override;
  void register_sinks(dispatch_router& router) override;
  void unregister_sinks(dispatch_router& router) override;
  void attach(event_hub& events) override;
  void describe_for_layout(layout_parts& parts) override;
  void apply_layout(const layout_result& result) override;
  void setting_changed(character_config_key key, const character_config& config) override;
  void apply_all_settings(const character_config& config) override;
  void after_main_loop() override;
  void release() override;

  // Null before create and after the window is gone.
  krel_main_ansi_display* display() { return display_; }

  // A prompt without a line end is shown after this many ticks without more text.
  static constexpr int held_prompt_ticks = 3;

 private:
  void apply_display_settings();

  const TConfig* config_ = nullptr;
  main_window_services* window_ = nullptr;
  // The main window's look, which the display settings change.
  widget_look* look_ = nullptr;
  krel_main_ansi_display* display_ = nullptr;
  // The scrollback's width and scroll bar as the last layout pass knew them.
  int placed_width_ = 0;
  int placed_scroll_bar_ = 0;
  int held_text_ticks_ = 0;
};

// "main_window flash" from the server: the main output window flashes its border.
inline event_hub::subscription serve_main_window_word(event_hub& events, std::function<void()> flash) {
  return events.serve_command_word("main_window", flash_word("parse_cmd_main_display", std::move(flash)));
}
