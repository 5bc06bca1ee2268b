/*
 * Describes the two character-configuration keys for the status bar and its sky picture. Both are
 * on by default, keep only the low bit, and request a new layout when they change. Their file
 * positions, 12 and 13, fix where they sit in the character file.
 */
#include "client/widgets/status_bar/status_bar_keys.h"

std::vector<extra_config_key> status_bar_config_keys() {
  const unsigned layout_on_change = effect_if_changed | effect_layout;
  return {
      {.element = status_bar_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .effects = layout_on_change, .file_position = 12, .status_report_place = 5},
      {.element = sky_bar_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .effects = layout_on_change, .file_position = 13, .status_report_place = 6},
  };
}
