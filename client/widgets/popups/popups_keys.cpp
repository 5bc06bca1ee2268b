/*
 * Declares the single setting for showing the popup button row; changing it triggers a new layout.
 */
#include "client/widgets/popups/popups_keys.h"

std::vector<extra_config_key> popups_config_keys() {
  return {{.element = popup_buttons_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
           .effects = effect_if_changed | effect_layout, .file_position = 19,
           .status_report_place = 10}};
}
