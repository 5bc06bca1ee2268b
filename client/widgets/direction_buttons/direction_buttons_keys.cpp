/*
 * Declares the single configuration key for the direction buttons' switch, hidden by default (0).
 */
#include "client/widgets/direction_buttons/direction_buttons_keys.h"

std::vector<extra_config_key> direction_buttons_config_keys() {
  return {{.element = direction_buttons_shown_element, .default_value = 0, .sanity = config_sanity::low_bit,
           .effects = effect_if_changed | effect_layout, .file_position = 9,
           .status_report_place = 2}};
}
