#include "client/widgets/group_display/group_display_keys.h"

std::vector<extra_config_key> group_display_config_keys() {
  return {
      // A style the client does not know turns the display off.
      {.element = group_style_element, .default_value = 1, .low = 0, .high = 2, .replacement = 0,
       .effects = effect_if_changed | effect_layout, .file_position = 17, .status_report_place = 11},
      {.element = group_inverted_bars_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .file_position = 18},
  };
}
