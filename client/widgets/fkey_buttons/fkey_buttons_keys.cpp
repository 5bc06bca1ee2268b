/*
 * Declares the single configuration key for the function-key row's switch, shown by default (1).
 */
#include "client/widgets/fkey_buttons/fkey_buttons_keys.h"

std::vector<extra_config_key> fkey_buttons_config_keys() {
  return {{.element = fkey_buttons_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
           .effects = effect_if_changed | effect_layout, .file_position = 10,
           .status_report_place = 4}};
}
