/*
 * Follows the configuration on the window's behalf. Each change or bulk apply is passed to every
 * part in creation order, the menu marks are kept in step once a menu bar is set, and the window's
 * background and arrangement are asked for through the actions it was given.
 */
#include "client/shell/main_window_settings.h"

#include <wx/menu.h>

#include <utility>

#include "client/audio/audio_entry.h"
#include "client/config/tconfig.h"
#include "client/shell/main_window_parts.h"
#include "client/shell/menu_bar.h"

main_window_settings::main_window_settings(main_window_parts& parts, const TConfig& config, client_sound& sound,
                                           window_actions actions)
    : parts_(parts), config_(config), sound_(sound), actions_(std::move(actions)) {}

void main_window_settings::sync_menu_marks() {
  if (menu_bar_) ::sync_menu_marks(*menu_bar_, config_.current(), config_.system());
}

// The menu mark is updated before the parts, and it is skipped while there is no menu bar.
void main_window_settings::registered_key_changed(std::string_view element, const character_config& config) {
  if (menu_bar_) set_menu_mark(*menu_bar_, element, config);
  for (auto& part : parts_.list) part->registered_key_changed(element, config);
}

// Only the two background theme keys redraw the background, and only current_layout rearranges the
// parts; every other key stops at the menu mark and the parts.
void main_window_settings::setting_changed(character_config_key key, const character_config& config) {
  if (menu_bar_) set_menu_mark(*menu_bar_, config_key_info(key).element, config);
  for (auto& part : parts_.list) part->setting_changed(key, config);
  if (key == character_config_key::current_background_theme || key == character_config_key::theme_bg_setting) {
    actions_.redraw_background();
  }
  if (key == character_config_key::current_layout) actions_.arrange();
}

// All three bulk applies push the whole configuration to every part. A full apply also rearranges
// the parts, a theme apply redraws the background instead, and a font apply does neither.
void main_window_settings::apply_all_settings(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
  sync_menu_marks();
  actions_.arrange();
}

void main_window_settings::apply_themes(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
  sync_menu_marks();
  actions_.redraw_background();
}

void main_window_settings::apply_fonts(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
}

// The user's sound switch: false when the output could not start (the switch then goes off again).
bool main_window_settings::set_audio_output(bool on) { return sound_.set_output(on); }

// Any nonzero value checks the audio menu item; nothing happens before the menu bar is set.
void main_window_settings::system_audio_changed(int enabled) {
  if (menu_bar_) menu_bar_->Check(menu_id::system_audio, enabled != 0);
}
