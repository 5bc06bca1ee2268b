#include <gtest/gtest.h>

#include "client/shell/menu_bar.h"

namespace {

using k = character_config_key;

TEST(menu_marks, radio_entries_follow_the_configuration_values) {
  struct row {
    character_config_key key;
    int value;
    int entry;
  };
  const row rows[] = {
      {k::current_layout, 0, 7},          {k::current_layout, 1, 8},
      {k::current_layout, 2, 9},          {k::current_layout, 5, 7},  // any other value: Embedded
      {k::group_status_display, 0, 19},   {k::group_status_display, 1, 21},
      {k::group_status_display, 2, 20},   {k::group_status_display, -1, 19},
      {k::current_theme, 2, 46},          {k::current_theme, 1, 52},
      {k::current_theme, 90, 54},         {k::current_theme, 3, 46},  // outside the table: Red
      {k::current_background_theme, 2, 37}, {k::current_background_theme, 80, 44},
      {k::current_background_theme, 77, 37},
      {k::theme_bg_setting, 0, 55},       {k::theme_bg_setting, 3, 58},
      {k::theme_bg_setting, 4, 60},       {k::theme_bg_setting, 5, 59},
      {k::theme_bg_setting, 9, 55},       // not listed: None
      {k::font_colors_setting, 0, 62},    {k::font_colors_setting, 1, 65},
      {k::font_colors_setting, 2, 63},    {k::font_colors_setting, 3, 64},
      {k::font_colors_setting, 7, 62},
      {k::status_bar, 1, 0},              // a check entry, not a radio entry
  };
  for (const row& r : rows) {
    EXPECT_EQ(radio_entry_for(r.key, r.value), r.entry) << static_cast<int>(r.key) << " = " << r.value;
  }
}

TEST(menu_marks, check_entries_and_their_keys_go_both_ways) {
  const std::pair<int, character_config_key> rows[] = {
      {22, k::group_status_inverted_bars}, {11, k::hint_button_enable}, {12, k::direction_button_enable},
      {13, k::fkey_button_display},        {10, k::popup_display},      {16, k::hpbar_enable},
      {14, k::status_bar},                 {15, k::sky_bar},            {17, k::exp_display},
      {18, k::enemy_hpbar_enable},         {23, k::channel_window_enable}, {24, k::channel_window_dupe},
      {25, k::colorflash_enable},          {26, k::button_tooltips},    {27, k::cmd_pushthrough},
      {28, k::cmd_separator},              {29, k::local_echo},         {30, k::keypad_walking},
      {31, k::mw_scrollbar_enable},        {32, k::locking_scrollback_enable}, {33, k::url_hotlinking},
      {34, k::compact_mode},               {70, k::automap_display},    {71, k::automap_docked},
  };
  for (const auto& [id, key] : rows) {
    EXPECT_EQ(check_entry_for(key), id);
    character_config_key found;
    ASSERT_TRUE(key_for_check_entry(id, &found)) << id;
    EXPECT_EQ(found, key) << id;
  }
  character_config_key unused;
  for (int id : {1, 7, 35, 36, 46, 72, 95}) EXPECT_FALSE(key_for_check_entry(id, &unused)) << id;
  EXPECT_EQ(check_entry_for(k::automap_size), 0);
  EXPECT_EQ(check_entry_for(k::current_layout), 0);
}

}  // namespace
