// character_config: one character's display settings (fonts, layout, shown widgets, themes, map
// and channel window settings, popup window positions, command line behaviours). The fields are
// plain values; the key table (character_config_keys.h) gives each its file element, default,
// sanity rule and what changing it asks of the windows.
#pragma once

#include <list>
#include <map>
#include <string>
#include <string_view>

#include "client/config/character_config_keys.h"
#include "client/config/script_items.h"

class config_key_registry;

struct popup_geometry {
  static constexpr int max_name_chars = 99;
  // Geometries a character keeps; the server names those windows, so the oldest recorded goes first.
  static constexpr size_t max_saved = 256;
  std::string name;
  int x = 48;
  int y = 48;
  int width = 0;
  int height = 0;
};

// A font as the toolkit describes it: its native description text and point size.
struct krel_font_choice {
  std::string description;
  int point_size = 10;
};

class character_config {
 public:
  std::string name;  // the character; empty in the default configuration
  std::string font;
  int font_size = 10;
  std::string button_font;
  int button_font_lsize = 10;

  int keypad_walking = 1;
  int url_hotlinking = 1;
  int compact_mode = 0;
  int local_echo = 1;
  int cmd_separator = 1;
  int cmd_pushthrough = 0;
  int button_tooltips = 1;
  int locking_scrollback_enable = 0;
  int mw_scrollbar_enable = 1;
  int current_layout = 2;
  int current_theme = 1;
  int current_background_theme = 2;
  int font_colors_setting = 0;
  int theme_bg_setting = 3;
  int input_height = 48;
  int colorflash_enable = 1;
  int split_scrollback_lines = 8;

  // Newest first.
  std::list<popup_geometry> popup_geometries;
  // What the "Aliases and Triggers..." dialog made for this character.
  script_items scripts;

  // The keys parts registered (config_key_registry.h), which the loader reads and the saver
  // writes; null: none. Their values are kept by element; a key without entry has its default.
  const config_key_registry* extra_keys = nullptr;
  std::map<std::string, int, std::less<>> extra;

  // A new configuration: every setting from the table, fonts from those in use (when known),
  // no popup positions, no name.
  void load_defaults(const krel_font_choice* text_font, const krel_font_choice* button_font_in_use);
  // The table's settings only; name, fonts and popup positions stay.
  void reset_settings();
  // Forces every value into its range, as after each load.
  void sanity_check_system_config();
  // Everything but the name and the script items; popup entries are pushed at the head one by
  // one, so the copy's list runs the other way.
  void copyfrom(const character_config& source);

  int get(character_config_key key) const;
  void set(character_config_key key, int value);
  // A registered key's value (0 for an element nobody registered); set keeps it in range.
  int get_extra(std::string_view element) const;
  void set_extra(std::string_view element, int value);
  // Any key by its file element, from the fixed table or registered (0 for an unknown element).
  int value_of(std::string_view element) const;

  // Stores the position and size under the entry's name (a new entry goes to the head).
  void record_popup_geometry(const popup_geometry& entry);
  // The stored geometry, or the defaults (48, 48, 0, 0) for a name without entry.
  popup_geometry find_popup_geometry(const char* name) const;
};
