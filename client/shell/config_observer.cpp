/*
 * Passes character configuration changes on to the main window through one observer made on first
 * use. Display-related keys re-apply the display settings, the keypad walking and pushthrough keys
 * re-apply the command line editor, and layout or status report requests only set flags on the
 * main window for later work. Each handler checks the editor or main_window for null, so changes
 * that come with no window are dropped.
 */
#include "client/shell/config_observer.h"

#include "client/input/command_line_editor.h"
#include "client/shell/input_wiring.h"
#include "client/shell/main_output_wiring.h"
#include "client/shell/main_window.h"

namespace {

// Settings that change how the main output window and the buttons draw.
bool is_display_setting(character_config_key key) {
  switch (key) {
    case character_config_key::font_colors_setting:
    case character_config_key::current_theme:
    case character_config_key::font_size:
    case character_config_key::button_font_lsize:
    case character_config_key::compact_mode:
    case character_config_key::mw_scrollbar_enable:
    case character_config_key::colorflash_enable:
    case character_config_key::button_tooltips:
    case character_config_key::url_hotlinking:
      return true;
    default:
      return false;
  }
}

void apply_command_line_settings(const character_config& config) {
  tavik_command_line_editor* editor = main_command_line();
  if (!editor) return;
  editor->set_keypad_walking(config.get(character_config_key::keypad_walking) != 0);
  // Pushthrough is turned on only when play_state equals 2 and the setting is nonzero.
  bool playing = main_window && main_window->play_state == 2;
  editor->set_pushthrough(playing && config.get(character_config_key::cmd_pushthrough) != 0);
}

class main_window_observer : public character_config_observer {
 public:
  void setting_changed(character_config_key key, const character_config& config) override {
    // A key in neither group changes nothing.
    if (is_display_setting(key)) apply_display_settings_from_config();
    if (key == character_config_key::keypad_walking || key == character_config_key::cmd_pushthrough) {
      apply_command_line_settings(config);
    }
  }
  void apply_all_settings(const character_config& config) override {
    apply_display_settings_from_config();
    apply_command_line_settings(config);
  }
  void apply_themes(const character_config&) override { apply_display_settings_from_config(); }
  void apply_fonts(const character_config&) override { apply_display_settings_from_config(); }
  void layout_requested() override {
    if (main_window) main_window->layout_pending = true;
  }
  void status_report_requested() override {
    if (main_window) main_window->status_report_pending = true;
  }
};

}  // namespace

character_config_observer& main_window_config_observer() {
  // A function-local static, built on the first call and shared for the process.
  static main_window_observer observer;
  return observer;
}
