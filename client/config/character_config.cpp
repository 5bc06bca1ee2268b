/*
 * Walks the key table through member pointers: each row names a field, so resetting, sanity
 * checking and the generic get and set act on every listed setting without naming the fields.
 * Registered extra keys live in a map beside the fields, and popup geometries live in a list where
 * new entries go to the head and the list is capped at max_saved.
 */
#include "client/config/character_config.h"

#include <cstring>

#include "client/config/config_key_registry.h"
#include "core/log.h"

void character_config::reset_settings() {
  for (int i = 0; i < character_config_key_count; ++i) {
    const auto& info = config_key_info(static_cast<character_config_key>(i));
    // The two font sizes are skipped because load_defaults sets them from the fonts in use before
    // calling this.
    if (info.key == character_config_key::font_size || info.key == character_config_key::button_font_lsize) continue;
    this->*info.field = info.default_value;
  }
  // Clearing the map returns every registered key to its registry default, because get_extra falls
  // back to that default for a missing element.
  extra.clear();
  if (debug_level > 2 && !name.empty()) log_printf("character_config::load_defaults %s\n", name.c_str());
}

void character_config::load_defaults(const krel_font_choice* text_font, const krel_font_choice* button_font_in_use) {
  name.clear();
  popup_geometries.clear();
  font = text_font ? text_font->description : std::string();
  // Without a text font in use, the size falls back to the table's default for that key.
  font_size = text_font ? text_font->point_size : config_key_info(character_config_key::font_size).default_value;
  button_font = button_font_in_use ? button_font_in_use->description : std::string();
  button_font_lsize = button_font_in_use ? button_font_in_use->point_size
                                         : config_key_info(character_config_key::button_font_lsize).default_value;
  reset_settings();
}

void character_config::sanity_check_system_config() {
  if (debug_level > 2) log_printf("character_config::sanity_check_system_config %s\n", name.c_str());
  for (int i = 0; i < character_config_key_count; ++i) {
    const auto& info = config_key_info(static_cast<character_config_key>(i));
    int& value = this->*info.field;
    // Each value goes through its row's rule; e.g. a font_size of 200, with replace_outside and
    // the range 2 to 150, becomes 10.
    value = sanitized_config_value(info.sanity, value, info.low, info.high, info.replacement);
  }
  for (auto& [element, value] : extra) {
    const extra_config_key* key = extra_keys ? extra_keys->find(element) : nullptr;
    // Values stored for elements that the registry no longer knows are kept unchanged.
    if (key) value = key->sane(value);
  }
}

void character_config::copyfrom(const character_config& source) {
  if (this == &source) return;
  if (debug_level > 2) log_printf("character_config copyfrom %s = %s\n", name.c_str(), source.name.c_str());
  // The own name is moved out before the whole-object assignment overwrites it, and put back
  // afterwards.
  std::string own_name = std::move(name);
  std::list<popup_geometry> copied;
  for (const auto& entry : source.popup_geometries) copied.push_front(entry);
  *this = source;
  name = std::move(own_name);
  popup_geometries = std::move(copied);
  // Aliases and triggers belong to the character that made them, not to one started after it.
  scripts = script_items{};
}

int character_config::get(character_config_key key) const { return this->*config_key_info(key).field; }

void character_config::set(character_config_key key, int value) { this->*config_key_info(key).field = value; }

int character_config::get_extra(std::string_view element) const {
  // A stored value wins. Otherwise the registry default is used, and an element with neither gives
  // 0.
  auto stored = extra.find(element);
  if (stored != extra.end()) return stored->second;
  const extra_config_key* key = extra_keys ? extra_keys->find(element) : nullptr;
  return key ? key->default_value : 0;
}

int character_config::value_of(std::string_view element) const {
  if (const auto* info = config_key_by_element(element)) return this->*info->field;
  return get_extra(element);
}

void character_config::set_extra(std::string_view element, int value) {
  const extra_config_key* key = extra_keys ? extra_keys->find(element) : nullptr;
  // Elements nobody registered are dropped. The value is stored under the key's own element
  // string, which is the name the saver later passes to get_extra.
  if (!key) return;
  extra[key->element] = key->sane(value);
}

void character_config::record_popup_geometry(const popup_geometry& entry) {
  // Names are cut to max_name_chars before comparing, so two names that share their first 99
  // characters share one entry.
  std::string key = entry.name.substr(0, popup_geometry::max_name_chars);
  for (auto& stored : popup_geometries) {
    if (stored.name == key) {
      stored.x = entry.x;
      stored.y = entry.y;
      stored.width = entry.width;
      stored.height = entry.height;
      return;
    }
  }
  popup_geometry copy = entry;
  copy.name = std::move(key);
  popup_geometries.push_front(std::move(copy));
  // Past max_saved the tail entry goes. Updates keep their place, so the tail is the one added
  // earliest among those kept.
  if (popup_geometries.size() > popup_geometry::max_saved) popup_geometries.pop_back();
}

popup_geometry character_config::find_popup_geometry(const char* wanted) const {
  if (wanted) {
    for (const auto& stored : popup_geometries) {
      if (stored.name == wanted) return stored;
    }
  }
  popup_geometry defaults;
  // The default carries the wanted name cut to max_name_chars, the same cut that
  // record_popup_geometry applies.
  if (wanted) defaults.name = std::string(wanted, strnlen(wanted, popup_geometry::max_name_chars));
  return defaults;
}
