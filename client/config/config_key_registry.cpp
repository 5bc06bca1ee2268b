/*
 * Validates and stores the integer keys that parts register, keeping their element names, file
 * positions and status report places apart from the fixed key table and from each other. add runs
 * its checks in a fixed order and appends only when all of them pass. find and keys then give the
 * loader and saver what was stored.
 */
#include "client/config/config_key_registry.h"

#include <string>

#include "client/config/character_config_keys.h"

namespace {

// Elements of a character file that are not in the key table: the texts, the popup and script
// lists and the names older versions wrote, which the loader still maps onto today's fields.
constexpr std::string_view elements_read_otherwise[] = {
    "name", "font", "button_font", "popup_window_list", "single_config",
    "script_alias_list", "script_trigger_list", "script_timer_list",
    "button_font_size", "use_new_layout", "bright_color_display", "zmud_color_display", "gmud_color_display",
};

bool read_otherwise(std::string_view element) {
  for (auto taken : elements_read_otherwise) {
    if (taken == element) return true;
  }
  return false;
}

}  // namespace

bool config_key_registry::add(extra_config_key key) {
  if (key.element.empty() || key.low > key.high) return false;
  // Only the range-based sanity rules tie the default to [low, high]; with none or low_bit, a
  // default of 5 with high 1 is still accepted.
  const bool ranged = key.sanity != config_sanity::none && key.sanity != config_sanity::low_bit;
  if (ranged && (key.default_value < key.low || key.default_value > key.high)) return false;
  // An element already registered is accepted only when every field matches. A part made twice
  // therefore succeeds, while the same name with another default fails. This runs before the
  // fixed-table checks.
  if (const extra_config_key* known = find(key.element)) return *known == key;
  if (config_key_by_element(key.element) || read_otherwise(key.element)) return false;
  // A key with no file position skips this check, since unplaced keys are ordered after the placed
  // ones.
  if (key.file_position && position_taken(*key.file_position)) return false;
  if (key.status_report_place && report_place_taken(*key.status_report_place)) return false;
  keys_.push_back(std::move(key));
  return true;
}

bool config_key_registry::position_taken(int position) const {
  for (int i = 0; i < character_config_key_count; ++i) {
    if (config_key_info(static_cast<character_config_key>(i)).file_position == position) return true;
  }
  for (const auto& key : keys_) {
    if (key.file_position == position) return true;
  }
  return false;
}

bool config_key_registry::report_place_taken(int place) const {
  // A place outside the report's digits counts as taken, so -1 or 19 is refused, as is any place
  // the configuration itself holds.
  if (place < 0 || place >= status_report_digits) return true;
  for (int taken : report_place::configuration_places) {
    if (taken == place) return true;
  }
  for (const auto& key : keys_) {
    if (key.status_report_place == place) return true;
  }
  return false;
}

const extra_config_key* config_key_registry::find(std::string_view element) const {
  for (const auto& key : keys_) {
    if (key.element == element) return &key;
  }
  return nullptr;
}
