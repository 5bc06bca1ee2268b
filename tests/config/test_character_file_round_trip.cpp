// A character file written before the widgets registered their own keys: with every part's keys
// registered it loads with each value and saves byte for byte the same, elements in the same order.
#include <string>

#include "client/widgets/automap/automap_keys.h"
#include "client/widgets/channel_window/channel_window_keys.h"
#include "client/widgets/direction_buttons/direction_buttons_keys.h"
#include "client/widgets/fkey_buttons/fkey_buttons_keys.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widgets/hint_buttons/hint_buttons_keys.h"
#include "client/widgets/popups/popups_keys.h"
#include "client/widgets/status_bar/status_bar_keys.h"
#include "client/widgets/status_display/status_display_keys.h"
#include "config_test_fixture.h"

namespace {

// Every integer element in the order the fixed table once wrote them, each away from its default.
const char old_file[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<single_config>\n"
    "  <name>Aldric</name>\n"
    "  <font>Monospace Bold 13</font>\n"
    "  <font_size>13</font_size>\n"
    "  <button_font>Sans 7</button_font>\n"
    "  <button_font_lsize>7</button_font_lsize>\n"
    "  <keypad_walking>0</keypad_walking>\n"
    "  <url_hotlinking>0</url_hotlinking>\n"
    "  <compact_mode>1</compact_mode>\n"
    "  <local_echo>0</local_echo>\n"
    "  <cmd_separator>0</cmd_separator>\n"
    "  <cmd_pushthrough>1</cmd_pushthrough>\n"
    "  <hint_button_enable>0</hint_button_enable>\n"
    "  <direction_button_enable>1</direction_button_enable>\n"
    "  <fkey_button_display>0</fkey_button_display>\n"
    "  <button_tooltips>0</button_tooltips>\n"
    "  <status_bar>0</status_bar>\n"
    "  <sky_bar>0</sky_bar>\n"
    "  <exp_display>0</exp_display>\n"
    "  <hpbar_enable>0</hpbar_enable>\n"
    "  <enemy_hpbar_enable>0</enemy_hpbar_enable>\n"
    "  <group_status_display>2</group_status_display>\n"
    "  <group_status_inverted_bars>0</group_status_inverted_bars>\n"
    "  <popup_display>0</popup_display>\n"
    "  <locking_scrollback_enable>1</locking_scrollback_enable>\n"
    "  <mw_scrollbar_enable>0</mw_scrollbar_enable>\n"
    "  <current_layout>0</current_layout>\n"
    "  <current_theme>40</current_theme>\n"
    "  <current_background_theme>80</current_background_theme>\n"
    "  <font_colors_setting>2</font_colors_setting>\n"
    "  <theme_bg_setting>5</theme_bg_setting>\n"
    "  <automap_docked>0</automap_docked>\n"
    "  <automap_display>0</automap_display>\n"
    "  <automap_size>61</automap_size>\n"
    "  <input_height>100</input_height>\n"
    "  <channel_window_enable>1</channel_window_enable>\n"
    "  <channel_window_height>40</channel_window_height>\n"
    "  <channel_window_dupe>0</channel_window_dupe>\n"
    "  <colorflash_enable>0</colorflash_enable>\n"
    "  <split_scrollback_lines>20</split_scrollback_lines>\n"
    "  <popup_window_list>\n"
    "    <single_popup_window>\n"
    "      <name>inventory</name>\n"
    "      <x>10</x>\n"
    "      <y>20</y>\n"
    "      <width>300</width>\n"
    "      <height>400</height>\n"
    "    </single_popup_window>\n"
    "  </popup_window_list>\n"
    "</single_config>\n";

void register_every_part_key(TConfig& config) {
  for (const auto& keys : {status_bar_config_keys(), group_display_config_keys(), status_display_config_keys(),
                           channel_window_config_keys(), popups_config_keys(), automap_config_keys(),
                           hint_buttons_config_keys(), direction_buttons_config_keys(), fkey_buttons_config_keys()}) {
    for (const auto& key : keys) ASSERT_TRUE(config.register_key(key)) << key.element;
  }
}

}  // namespace

using CharacterFileRoundTrip = config_directory_test;

TEST_F(CharacterFileRoundTrip, AnOldFileLoadsAndSavesByteForByte) {
  write_all(config_path("char_configs/Aldric.cfg"), old_file);
  TConfig registry{system};
  register_every_part_key(registry);
  registry.switch_character_config("Aldric");
  EXPECT_EQ(registry.get("sky_bar"), 0);
  EXPECT_EQ(registry.get("status_bar"), 0);
  EXPECT_EQ(registry.get("split_scrollback_lines"), 20);
  // The switch took the fonts in use (none without windows); the file's fonts go back for the save.
  registry.current().font = "Monospace Bold 13";
  registry.current().font_size = 13;
  registry.current().button_font = "Sans 7";
  registry.current().button_font_lsize = 7;
  registry.save_character_config_file();
  EXPECT_EQ(read_all(config_path("char_configs/Aldric.cfg")), old_file);
}

// A hand-edited value of a part's key is brought into range on load by the rule the part gave.
TEST_F(CharacterFileRoundTrip, PartKeysKeepTheirSanityRules) {
  const struct {
    const char* element;
    int stored;
    int loaded;
  } cases[] = {
      {"group_status_display", 3, 0}, {"group_status_display", 2, 2}, {"group_status_display", -1, 0},
      {"sky_bar", 3, 1},              {"status_bar", 2, 0},
      {"channel_window_height", 9, 25}, {"channel_window_height", 81, 25}, {"channel_window_height", 80, 80},
      {"automap_size", 0, 9},           {"automap_size", -3, 9},           {"automap_size", 89, 89},
      // Past the largest zoom the map bitmap can take, the biggest map rather than the default.
      {"automap_size", 90, 89},         {"automap_size", 400, 89},         {"automap_size", 401, 89},
  };
  for (const auto& c : cases) {
    const std::string value = std::to_string(c.stored);
    write_all(config_path("char_configs/Hand.cfg"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<single_config>\n  <name>Hand</name>\n  <" +
                  std::string(c.element) + ">" + value + "</" + c.element + ">\n</single_config>\n");
    TConfig registry{system};
    register_every_part_key(registry);
    registry.switch_character_config("Hand");
    EXPECT_EQ(registry.get(c.element), c.loaded) << c.element << " " << c.stored;
  }
}

// The server's character switch applies a file written by an older client with a map size far
// past the largest zoom: the windows are given the largest zoom.
TEST_F(CharacterFileRoundTrip, ASwitchToACharacterWithAnOversizedMapAppliesTheLargestZoom) {
  write_all(config_path("char_configs/Oskar.cfg"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<single_config>\n  <name>Oskar</name>\n"
            "  <automap_size>400</automap_size>\n</single_config>\n");
  struct applied_size : character_config_observer {
    int size = -1;
    void apply_all_settings(const character_config& c) override { size = c.get_extra("automap_size"); }
  } windows;
  TConfig registry{system};
  register_every_part_key(registry);
  registry.set_observer(&windows);
  registry.switch_character_config("Oskar");
  EXPECT_EQ(windows.size, 89);
  EXPECT_EQ(registry.get("automap_size"), 89);
  registry.set_observer(nullptr);
}

// Keys registered after the load (the boot reads the file before the parts exist) still land at
// their places.
TEST_F(CharacterFileRoundTrip, KeysRegisteredAfterTheLoadKeepTheirPlaces) {
  write_all(config_path("char_configs/Aldric.cfg"), old_file);
  TConfig registry{system};
  registry.setup_default_config("Aldric");
  register_every_part_key(registry);
  EXPECT_EQ(registry.get("sky_bar"), 0);
  registry.save_character_config_file();
  EXPECT_EQ(read_all(config_path("char_configs/Aldric.cfg")), old_file);
}
