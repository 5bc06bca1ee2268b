/*
 * Lists the channel window's three character settings with their defaults, ranges, effects and
 * file positions. From two of them it decides whether channel messages also go to the main output.
 */
#include "client/widgets/channel_window/channel_window_keys.h"

#include "client/config/character_config.h"

std::vector<extra_config_key> channel_window_config_keys() {
  return {
      {.element = channel_window_shown_element, .default_value = 0, .sanity = config_sanity::low_bit,
       .effects = effect_if_changed | effect_layout, .file_position = 31, .status_report_place = 15},
      {.element = channel_window_height_element, .default_value = 25, .low = 10, .high = 80,
       .effects = effect_layout, .file_position = 32},
      {.element = channel_copy_to_main_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .effects = effect_status_report, .file_position = 33, .status_report_place = 16},
  };
}

bool channel_messages_in_main_output(const character_config& config) {
  // Example: with the window off this is true whatever the copy setting says; with the window on
  // it follows the copy setting, whose default is 1.
  return !config.get_extra(channel_window_shown_element) || config.get_extra(channel_copy_to_main_element);
}
