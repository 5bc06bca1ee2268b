/*
 * Defines the fixed table of character settings that character_config and the file code walk.
 * There is one row per key, in key order, giving the XML element, the member pointer, the default,
 * the sanity rule with its bounds and replacement, the effects of a change and the place in the
 * file. config_key_info indexes the table by key, config_key_by_element searches it by name, and
 * sanitized_config_value applies a row's rule. A compile-time check keeps the row order equal to
 * the key order, which the indexing relies on.
 */
#include "client/config/character_config_keys.h"

#include <climits>

#include "client/config/character_config.h"

namespace {

using K = character_config_key;
using C = character_config;
// Short aliases keep each table row on one or two lines.
constexpr auto none = config_sanity::none;
constexpr auto bit = config_sanity::low_bit;
constexpr auto outside = config_sanity::replace_outside;
constexpr auto clamp = config_sanity::clamp;
constexpr auto replace_below = config_sanity::replace_below;
constexpr unsigned changed = effect_if_changed;
constexpr unsigned layout = effect_layout;
constexpr unsigned status = effect_status_report;

// In file order; the last number is the place in the file, and the places missing are those of
// keys that parts register now. The font sizes' defaults come from the fonts in use, not from here.
constexpr character_config_key_info key_table[] = {
    {K::font_size, "font_size", &C::font_size, 10, outside, 2, 150, 10, effect_none, 0},
    {K::button_font_lsize, "button_font_lsize", &C::button_font_lsize, 10, none, 0, 0, 0, effect_none, 1},
    {K::keypad_walking, "keypad_walking", &C::keypad_walking, 1, bit, 0, 0, 0, effect_none, 2},
    {K::url_hotlinking, "url_hotlinking", &C::url_hotlinking, 1, bit, 0, 0, 0, effect_none, 3},
    {K::compact_mode, "compact_mode", &C::compact_mode, 0, bit, 0, 0, 0, effect_none, 4},
    {K::local_echo, "local_echo", &C::local_echo, 1, bit, 0, 0, 0, effect_none, 5},
    {K::cmd_separator, "cmd_separator", &C::cmd_separator, 1, bit, 0, 0, 0, status, 6},
    {K::cmd_pushthrough, "cmd_pushthrough", &C::cmd_pushthrough, 0, bit, 0, 0, 0, effect_none, 7},
    {K::button_tooltips, "button_tooltips", &C::button_tooltips, 1, bit, 0, 0, 0, effect_none, 11},
    {K::locking_scrollback_enable, "locking_scrollback_enable", &C::locking_scrollback_enable, 0, bit, 0, 0, 0,
     effect_none, 20},
    {K::mw_scrollbar_enable, "mw_scrollbar_enable", &C::mw_scrollbar_enable, 1, bit, 0, 0, 0, changed | layout, 21},
    {K::current_layout, "current_layout", &C::current_layout, 2, clamp, 0, 2, 0, changed | status, 22},
    {K::current_theme, "current_theme", &C::current_theme, 1, none, 0, 0, 0, changed | status, 23},
    {K::current_background_theme, "current_background_theme", &C::current_background_theme, 2, none, 0, 0, 0,
     changed | status, 24},
    {K::font_colors_setting, "font_colors_setting", &C::font_colors_setting, 0, outside, 0, 3, 0, changed | status, 25},
    {K::theme_bg_setting, "theme_bg_setting", &C::theme_bg_setting, 3, outside, 0, INT_MAX, 3, changed | status, 26},
    {K::input_height, "input_height", &C::input_height, 48, outside, 24, 800, 48, layout, 30},
    {K::colorflash_enable, "colorflash_enable", &C::colorflash_enable, 1, bit, 0, 0, 0, status, 34},
    {K::split_scrollback_lines, "split_scrollback_lines", &C::split_scrollback_lines, 8, clamp, 0, 100, 0, changed, 35},
};

// Fails when any row sits at an index other than its key or when the row count differs from
// character_config_key_count, so a key added without its row, or out of order, stops the build.
constexpr bool table_in_key_order() {
  int index = 0;
  for (const auto& info : key_table) {
    if (static_cast<int>(info.key) != index++) return false;
  }
  return index == character_config_key_count;
}
static_assert(table_in_key_order(), "the key table is indexed by key");

}  // namespace

const character_config_key_info& config_key_info(character_config_key key) {
  // There is no range check here, so key must be one of the enum's values below
  // character_config_key_count.
  return key_table[static_cast<int>(key)];
}

const character_config_key_info* config_key_by_element(std::string_view element) {
  // A linear search by element name. An unknown name gives null, which load_config_xml takes as
  // the cue to try the other kinds of element.
  for (const auto& info : key_table) {
    if (info.element == element) return &info;
  }
  return nullptr;
}

int sanitized_config_value(config_sanity sanity, int value, int low, int high, int replacement) {
  switch (sanity) {
    case config_sanity::none: return value;
    // Only bit zero is kept: 2 becomes 0 and 3 becomes 1.
    case config_sanity::low_bit: return value & 1;
    // E.g. a theme_bg_setting of -1, with the range 0 to INT_MAX, becomes 3, and a
    // font_colors_setting of 4 becomes 0.
    case config_sanity::replace_outside: return value < low || value > high ? replacement : value;
    // E.g. a current_layout of 5, with the range 0 to 2, becomes 2, and -1 becomes 0.
    case config_sanity::clamp: return value < low ? low : value > high ? high : value;
    // Low values are replaced and high values clamped; e.g. with low 0, high 100 and replacement
    // 7, -1 gives 7 and 101 gives 100.
    case config_sanity::replace_below: return value < low ? replacement : value > high ? high : value;
  }
  // Reached only for a sanity value outside the listed cases, which is returned unchanged.
  return value;
}
