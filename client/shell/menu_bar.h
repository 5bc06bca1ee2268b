// The main window's menu bar: the shell's own entries with their fixed identifiers (the handlers
// and the check marks are found by them) and their check marks kept in step with the character
// configuration. The parts add their own entries (part_menu_item) after the bar is built; the
// "&Popups" menu is left empty for the part that lists the server's windows, and "&Scripts" for
// the part that runs the player's scripts.
#pragma once

#include <string_view>

#include "client/config/character_config_keys.h"

class character_config;
class krel_client_system_config;
class wxMenuBar;

namespace menu_id {
enum : int {
  connect = 1, disconnect = 2, save_logfile = 3, save_and_quit = 4, exit_program = 5, clear_scrollback = 6,
  layout_embedded = 7, layout_left_top = 8, layout_left_bottom = 9,
  system_audio = 35, default_preferences = 36,
  background_colour_first = 37, background_colour_last = 45,
  button_colour_first = 46, button_colour_last = 54,
  background_style_first = 55, background_style_last = 60,
  default_colours = 61,
  font_colours_default = 62, font_colours_zmud = 63, font_colours_gmud = 64, font_colours_bright = 65,
  bigger_font = 66, smaller_font = 67, change_font = 68, change_button_font = 69,
  keyboard_help = 77, basic_help = 78, more_help = 79,
  web_first = 80, web_last = 93, about = 94,
  auto_reconnect = 113, session_log = 114,
  last_entry = session_log,
};
}

// The nine colours of the theme menus, in menu order, with the configuration's theme values.
inline constexpr int theme_values[9] = {2, 40, 0, 50, 60, 70, 1, 80, 90};
// The six background styles of the menu, in menu order, with the configuration's values.
inline constexpr int background_style_values[6] = {0, 1, 2, 3, 5, 4};

// The check entry of a 0/1 setting (by its file element), or 0 when the key has none.
int check_entry_for(std::string_view element);
// The element of the setting a check entry toggles; null for any other identifier.
const char* element_for_check_entry(int id);
// The radio entry checked for a value of one of the radio keys, by file element (layout, themes,
// background style, font colours); 0 when the key is not one of them.
int radio_entry_for(std::string_view element, int value);

// Every menu with the shell's own entries.
wxMenuBar* build_menu_bar();
// Marks every entry from the configuration, the system audio switch and the system
// configuration's reconnect and session log switches.
void sync_menu_marks(wxMenuBar& bar, const character_config& config, const krel_client_system_config& system);
// The mark of one key after its setter stored a new value.
void set_menu_mark(wxMenuBar& bar, std::string_view element, const character_config& config);
