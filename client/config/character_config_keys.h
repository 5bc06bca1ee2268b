// The integer settings of a character configuration that belong to no part: file element,
// default, sanity rule, what a change asks of the windows and the place in the file. A part's own
// settings are registered by the part (config_key_registry.h).
#pragma once

#include <string_view>

class character_config;

enum class character_config_key {
  font_size,
  button_font_lsize,
  keypad_walking,
  url_hotlinking,
  compact_mode,
  local_echo,
  cmd_separator,
  cmd_pushthrough,
  button_tooltips,
  locking_scrollback_enable,
  mw_scrollbar_enable,
  current_layout,
  current_theme,
  current_background_theme,
  font_colors_setting,
  theme_bg_setting,
  input_height,
  colorflash_enable,
  split_scrollback_lines,  // rows kept live under the divider while the view is held; 0 off
  count
};

inline constexpr int character_config_key_count = static_cast<int>(character_config_key::count);

enum class config_sanity {
  none,
  low_bit,          // 0/1 switches keep their lowest bit
  replace_outside,  // outside [low, high] becomes the replacement
  clamp,            // below low becomes low, above high becomes high
  replace_below,    // below low becomes the replacement, above high becomes high
};

int sanitized_config_value(config_sanity sanity, int value, int low, int high, int replacement);

// What a setter does after storing the value.
enum config_effect : unsigned {
  effect_none = 0,
  effect_if_changed = 1,     // nothing at all when the value is already stored
  effect_layout = 2,         // request a layout
  effect_status_report = 4,  // request a status report
  effect_arrange = 8,        // the parts choose their parent windows again (docking)
};

struct character_config_key_info {
  character_config_key key;
  const char* element;
  int character_config::*field;
  int default_value;
  config_sanity sanity;
  int low;
  int high;
  int replacement;
  unsigned effects;
  // Its place among the elements of a character file (registered keys fill the places between).
  int file_position;
};

const character_config_key_info& config_key_info(character_config_key key);
// The key stored under a file element name, or null.
const character_config_key_info* config_key_by_element(std::string_view element);
