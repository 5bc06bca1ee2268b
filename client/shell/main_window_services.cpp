// What the main window does for its parts, the dispatch, the command entry and the character
// configuration: the command entry itself, play state and title, settings applied to every part.
#include <wx/menu.h>
#include <wx/utils.h>

#include "client/audio/audio_entry.h"
#include "client/commands/control_commands.h"
#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/shell/client_context.h"
#include "client/shell/command_line_part.h"
#include "client/shell/connection_part.h"
#include "client/shell/main_output_part.h"
#include "client/shell/main_window.h"
#include "client/shell/menu_bar.h"
#include "core/log.h"

void krel_mw::process_command_line(const char* text, int echo) {
  if (commands_) {
    commands_->process_command_line(text, echo);
  } else if (debug_level > 1) {
    log_printf("Error in process_command_line(), no command entry yet?\n");
  }
}

void krel_mw::process_server_defined_line(const char* text, int echo) {
  if (commands_) {
    commands_->process_server_defined_line(text, echo);
  } else if (debug_level > 1) {
    log_printf("Error in process_server_defined_line(), no command entry yet?\n");
  }
}

void krel_mw::process_expanded_line(const char* text, int echo) {
  if (commands_) commands_->process_expanded_line(text, echo);
}

void krel_mw::offer_scripts(command_scripts* commands, server_line_hook* lines) {
  if (commands_) commands_->set_scripts(commands);
  if (main_window_connection* connection = parts_.connection->connection()) connection->set_server_line_hook(lines);
}

void krel_mw::send_to_server(const char* text) {
  main_window_connection* connection = parts_.connection->connection();
  if (connection && connection->is_connected()) connection->send(text);
}

bool krel_mw::cancel_reconnect() {
  main_window_connection* connection = parts_.connection->connection();
  return connection && connection->cancel_reconnect();
}

TConfig& krel_mw::config() { return context_.config; }

krel_main_ansi_display* krel_mw::main_output_window() { return parts_.main_output->display(); }

// The map sizes are offered exactly while the map is displayed; the map part shows or hides the
// map and its frame from the same setting at the next layout.
void krel_mw::update_map_entries() {
  if (menu_bar_) set_map_entries_enabled(*menu_bar_, config().get("automap_display") != 0);
}

void krel_mw::registered_key_changed(std::string_view element, const character_config& config) {
  if (menu_bar_) set_menu_mark(*menu_bar_, element, config);
  for (auto& part : parts_.list) part->registered_key_changed(element, config);
}

void krel_mw::setting_changed(character_config_key key, const character_config& config) {
  if (menu_bar_) set_menu_mark(*menu_bar_, config_key_info(key).element, config);
  for (auto& part : parts_.list) part->setting_changed(key, config);
  if (key == character_config_key::current_background_theme || key == character_config_key::theme_bg_setting) {
    redraw_background();
    Refresh();
  }
  if (key == character_config_key::current_layout) arrange_for_layout();
}

void krel_mw::apply_all_settings(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
  sync_menu_marks();
  arrange_for_layout();
}

void krel_mw::apply_themes(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
  sync_menu_marks();
  redraw_background();
  Refresh();
}

void krel_mw::apply_fonts(const character_config& config) {
  for (auto& part : parts_.list) part->apply_all_settings(config);
}

// The user's sound switch: false when the output could not start (the switch then goes off again).
bool krel_mw::set_audio_output(bool on) { return client_audio_set_output(on); }

void krel_mw::system_audio_changed(int enabled) {
  if (menu_bar_) menu_bar_->Check(menu_id::system_audio, enabled != 0);
}

void krel_mw::sync_menu_marks() {
  if (menu_bar_) ::sync_menu_marks(*menu_bar_, config().current(), config().get_system_audio());
  update_map_entries();
}
