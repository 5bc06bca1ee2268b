#include "client/config/character_config_keys.h"

#include <climits>
#include <cstring>

#include "client/config/character_config.h"

namespace {

using K = character_config_key;
using C = character_config;
constexpr auto none = config_sanity::none;
constexpr auto bit = config_sanity::low_bit;
constexpr auto outside = config_sanity::replace_outside;
constexpr auto clamp = config_sanity::clamp;
constexpr auto replace_below = config_sanity::replace_below;
constexpr unsigned changed = effect_if_changed;
constexpr unsigned layout = effect_layout;
constexpr unsigned status = effect_status_report;

// In file order. The font sizes' defaults come from the fonts in use, not from here.
constexpr character_config_key_info key_table[] = {
    {K::font_size, "font_size", &C::font_size, 10, outside, 2, 150, 10, effect_none},
    {K::button_font_lsize, "button_font_lsize", &C::button_font_lsize, 10, none, 0, 0, 0, effect_none},
    {K::keypad_walking, "keypad_walking", &C::keypad_walking, 1, bit, 0, 0, 0, effect_none},
    {K::url_hotlinking, "url_hotlinking", &C::url_hotlinking, 1, bit, 0, 0, 0, effect_none},
    {K::compact_mode, "compact_mode", &C::compact_mode, 0, bit, 0, 0, 0, effect_none},
    {K::local_echo, "local_echo", &C::local_echo, 1, bit, 0, 0, 0, effect_none},
    {K::cmd_separator, "cmd_separator", &C::cmd_separator, 1, bit, 0, 0, 0, status},
    {K::cmd_pushthrough, "cmd_pushthrough", &C::cmd_pushthrough, 0, bit, 0, 0, 0, effect_none},
    {K::hint_button_enable, "hint_button_enable", &C::hint_button_enable, 1, bit, 0, 0, 0, changed | layout},
    {K::direction_button_enable, "direction_button_enable", &C::direction_button_enable, 0, bit, 0, 0, 0,
     changed | layout},
    {K::fkey_button_display, "fkey_button_display", &C::fkey_button_display, 1, bit, 0, 0, 0, changed | layout},
    {K::button_tooltips, "button_tooltips", &C::button_tooltips, 1, bit, 0, 0, 0, effect_none},
    {K::status_bar, "status_bar", &C::status_bar, 1, bit, 0, 0, 0, changed | layout},
    {K::sky_bar, "sky_bar", &C::sky_bar, 1, bit, 0, 0, 0, changed | layout},
    {K::exp_display, "exp_display", &C::exp_display, 1, bit, 0, 0, 0, changed | layout},
    {K::hpbar_enable, "hpbar_enable", &C::hpbar_enable, 1, bit, 0, 0, 0, changed | layout},
    {K::enemy_hpbar_enable, "enemy_hpbar_enable", &C::enemy_hpbar_enable, 1, bit, 0, 0, 0, changed | layout},
    {K::group_status_display, "group_status_display", &C::group_status_display, 1, outside, 0, 2, 0,
     changed | layout},
    {K::group_status_inverted_bars, "group_status_inverted_bars", &C::group_status_inverted_bars, 1, bit, 0, 0, 0,
     effect_none},
    {K::popup_display, "popup_display", &C::popup_display, 1, bit, 0, 0, 0, changed | layout},
    {K::locking_scrollback_enable, "locking_scrollback_enable", &C::locking_scrollback_enable, 0, bit, 0, 0, 0,
     effect_none},
    {K::mw_scrollbar_enable, "mw_scrollbar_enable", &C::mw_scrollbar_enable, 1, bit, 0, 0, 0, changed | layout},
    {K::current_layout, "current_layout", &C::current_layout, 2, clamp, 0, 2, 0, changed | status},
    {K::current_theme, "current_theme", &C::current_theme, 1, none, 0, 0, 0, changed | status},
    {K::current_background_theme, "current_background_theme", &C::current_background_theme, 2, none, 0, 0, 0,
     changed | status},
    {K::font_colors_setting, "font_colors_setting", &C::font_colors_setting, 0, outside, 0, 3, 0, changed | status},
    {K::theme_bg_setting, "theme_bg_setting", &C::theme_bg_setting, 3, outside, 0, INT_MAX, 3, changed | status},
    {K::automap_docked, "automap_docked", &C::automap_docked, 1, bit, 0, 0, 0, status},
    {K::automap_display, "automap_display", &C::automap_display, 1, bit, 0, 0, 0, status},
    // 89: the automap's largest zoom, whose map bitmap just fits its 16 MB (the automap tests hold
    // the two in step); a bigger number in a file means the biggest map, not the default one.
    {K::automap_size, "automap_size", &C::automap_size, 9, replace_below, 1, 89, 9, effect_none},
    {K::input_height, "input_height", &C::input_height, 48, outside, 24, 800, 48, layout},
    {K::channel_window_enable, "channel_window_enable", &C::channel_window_enable, 0, bit, 0, 0, 0,
     changed | layout},
    {K::channel_window_height, "channel_window_height", &C::channel_window_height, 25, outside, 10, 80, 25, layout},
    {K::channel_window_dupe, "channel_window_dupe", &C::channel_window_dupe, 1, bit, 0, 0, 0, status},
    {K::colorflash_enable, "colorflash_enable", &C::colorflash_enable, 1, bit, 0, 0, 0, status},
    {K::split_scrollback_lines, "split_scrollback_lines", &C::split_scrollback_lines, 8, clamp, 0, 100, 0, changed},
};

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
  return key_table[static_cast<int>(key)];
}

const character_config_key_info* config_key_by_element(const char* element) {
  if (!element) return nullptr;
  for (const auto& info : key_table) {
    if (std::strcmp(info.element, element) == 0) return &info;
  }
  return nullptr;
}
