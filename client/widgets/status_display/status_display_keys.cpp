/*
 * Builds the three bar switches as configuration keys, all on by default; in loop order
 * experience, health bars and enemy bar get file positions 14, 15, 16 and report places 7, 8, 9.
 */
#include "client/widgets/status_display/status_display_keys.h"

std::vector<extra_config_key> status_display_config_keys() {
  std::vector<extra_config_key> keys;
  int position = 14;
  int report_place = 7;
  for (const char* element : {exp_bar_element, health_bars_element, enemy_bar_element}) {
    keys.push_back({.element = element, .default_value = 1, .sanity = config_sanity::low_bit,
                    .effects = effect_if_changed | effect_layout, .file_position = position++,
                    .status_report_place = report_place++});
  }
  return keys;
}
