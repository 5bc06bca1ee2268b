/*
 * Checks the menu bar's mapping between configuration elements and menu entries. radio_entry_for
 * turns an element and its value into the entry that carries the radio mark, and values not in its
 * table land on one of the listed entries. check_entry_for and element_for_check_entry map check
 * entries and element names both ways, and give 0 or nullptr for anything outside their table.
 */
#include <gtest/gtest.h>

#include "client/shell/menu_bar.h"

namespace {

TEST(menu_marks, radio_entries_follow_the_configuration_values) {
  struct row {
    const char* element;
    int value;
    int entry;
  };
  // Each row is an element, a value and the radio entry expected. An expected entry of 0 means the
  // element has no radio entry of its own here.
  const row rows[] = {
      {"current_layout", 0, 7},          {"current_layout", 1, 8},
      {"current_layout", 2, 9},          {"current_layout", 5, 7},  // any other value: Embedded
      {"current_theme", 2, 46},          {"current_theme", 1, 52},
      {"current_theme", 90, 54},         {"current_theme", 3, 46},  // outside the table: Red
      {"current_background_theme", 2, 37}, {"current_background_theme", 80, 44},
      {"current_background_theme", 77, 37},
      {"theme_bg_setting", 0, 55},       {"theme_bg_setting", 3, 58},
      {"theme_bg_setting", 4, 60},       {"theme_bg_setting", 5, 59},
      {"theme_bg_setting", 9, 55},       // not listed: None
      {"font_colors_setting", 0, 62},    {"font_colors_setting", 1, 65},
      {"font_colors_setting", 2, 63},    {"font_colors_setting", 3, 64},
      {"font_colors_setting", 7, 62},
      {"mw_scrollbar_enable", 1, 0},     // a check entry, not a radio entry
      {"group_status_display", 1, 0},    // the group display's part adds its own entries
  };
  // The streamed element and value name the failing row, since every row shares one EXPECT.
  for (const row& r : rows) {
    EXPECT_EQ(radio_entry_for(r.element, r.value), r.entry) << r.element << " = " << r.value;
  }
}

TEST(menu_marks, check_entries_and_their_elements_go_both_ways) {
  const std::pair<int, std::string_view> rows[] = {
      {25, "colorflash_enable"},          {26, "button_tooltips"},    {27, "cmd_pushthrough"},
      {28, "cmd_separator"},              {29, "local_echo"},         {30, "keypad_walking"},
      {31, "mw_scrollbar_enable"},        {32, "locking_scrollback_enable"}, {33, "url_hotlinking"},
      {34, "compact_mode"},
  };
  // Each pair is checked in both directions, so a table that maps one way only fails here.
  for (const auto& [id, element] : rows) {
    EXPECT_EQ(check_entry_for(element), id);
    const char* found = element_for_check_entry(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found, element) << id;
  }
  // These ids have no check element. 7 and 46 are radio entries from the test above, and 35 and 36
  // lie just past the check range 25 to 34.
  for (int id : {1, 7, 35, 36, 46}) EXPECT_EQ(element_for_check_entry(id), nullptr) << id;
  // Settings whose entries their parts add and mark themselves.
  for (const char* element : {"hpbar_enable", "popup_display", "automap_display", "group_status_inverted_bars"})
    EXPECT_EQ(check_entry_for(element), 0) << element;
  // An element that has radio entries has no check entry.
  EXPECT_EQ(check_entry_for("current_layout"), 0);
}

}  // namespace
