#include "client/widgets/automap/automap_keys.h"

#include "client/widgets/automap/automap_state.h"

std::vector<extra_config_key> automap_config_keys() {
  return {
      {.element = map_docked_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .effects = effect_arrange | effect_status_report, .file_position = 27, .status_report_place = 14},
      {.element = map_shown_element, .default_value = 1, .sanity = config_sanity::low_bit,
       .effects = effect_status_report, .file_position = 28, .status_report_place = 13},
      // A zoom past the largest the map bitmap can take means the biggest map, not the default one.
      {.element = map_zoom_element, .default_value = 9, .low = 1, .high = automap::max_zoom,
       .sanity = config_sanity::replace_below, .replacement = 9, .file_position = 29},
  };
}
