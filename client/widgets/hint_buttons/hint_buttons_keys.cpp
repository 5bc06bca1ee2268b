/*
 * One key for the hint row's switch: default 1, and a change triggers a layout.
 */
#include "client/widgets/hint_buttons/hint_buttons_keys.h"

std::vector<extra_config_key> hint_buttons_config_keys() {
  return {{.element = hint_buttons_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
           .effects = effect_if_changed | effect_layout, .file_position = 8,
           .status_report_place = 3}};
}
