// Keys a part registers itself: taken names refused, the value kept in range, written to the
// character file and read back, reset to its default, and read from the file when the key is
// registered after the character's configuration was loaded (as at start-up).
#include <gtest/gtest.h>

#include "client/config/character_config_file.h"
#include "config_test_fixture.h"

using ConfigKeyRegistry = config_directory_test;

// An identical key added twice is accepted and kept once; a key is refused when its element is
// registered with other values, is read by the fixed table or another reader of the file, is
// empty, has low above high, or has a default outside low..high.
TEST(ConfigKeyRegistryNames, ElementsAlreadyReadOtherwiseAreRefused) {
  config_key_registry keys;
  EXPECT_TRUE(keys.add({"meter_enable", 0, 0, 1}));
  EXPECT_TRUE(keys.add({"meter_enable", 0, 0, 1})) << "the same key again, from a part made a second time";
  const struct {
    extra_config_key key;
    const char* why;
  } refused[] = {
      {{"meter_enable", 1, 0, 1}, "registered before, with another default"},
      {{"local_echo", 0, 0, 1}, "in the key table"},
      {{"font", 0, 0, 1}, "a text field"},
      {{"popup_window_list", 0, 0, 1}, "the popup list"},
      {{"script_trigger_list", 0, 0, 1}, "a script list"},
      {{"use_new_layout", 0, 0, 1}, "an older element still read"},
      {{"", 0, 0, 1}, "no name"},
      {{"upside_down", 0, 1, 0}, "empty range"},
      {{"too_high", 5, 0, 1}, "default outside the range"},
  };
  // Each refusal returns false and leaves the registry as it was, so the first meter_enable
  // outlives every attempt.
  for (const auto& c : refused) EXPECT_FALSE(keys.add(c.key)) << c.why;
  // One entry only: the identical second add appended no copy.
  ASSERT_EQ(keys.keys().size(), 1u);
  EXPECT_EQ(keys.find("meter_enable")->default_value, 0);
  EXPECT_EQ(keys.find("nothing"), nullptr);
}

TEST_F(ConfigKeyRegistry, ValueIsKeptInRangeSavedLoadedAndReset) {
  TConfig registry{system};
  ASSERT_TRUE(registry.register_key({"meter_enable", 0, 0, 1}));
  ASSERT_TRUE(registry.register_key({"meter_rows", 4, 2, 9}));
  // Unlike the identical re-add above, the same element with default 3 instead of 4 is refused and
  // the first registration stays.
  EXPECT_FALSE(registry.register_key({"meter_rows", 3, 2, 9}));
  // No Aldric file exists yet, so every registered key starts at its default.
  registry.switch_character_config("Aldric");
  EXPECT_EQ(registry.get_extra("meter_enable"), 0) << "the default before anything is stored";
  EXPECT_EQ(registry.get_extra("meter_rows"), 4);
  registry.set_extra("meter_enable", 1);
  // 12 is above the high end 9; with no rule given it reads back as the default 4 rather than
  // being clamped to 9.
  registry.set_extra("meter_rows", 12);
  EXPECT_EQ(registry.get_extra("meter_rows"), 4) << "outside the range: the default";
  registry.set_extra("meter_rows", 7);
  // An element no part registered is ignored: it reads as 0 and the save writes nothing for it.
  registry.set_extra("not_registered", 5);
  EXPECT_EQ(registry.get_extra("not_registered"), 0);
  registry.save_character_config_file();

  const std::string text = read_all(config_path("char_configs/Aldric.cfg"));
  EXPECT_NE(text.find("  <meter_enable>1</meter_enable>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  <meter_rows>7</meter_rows>\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("not_registered"), std::string::npos);
  // Registered keys go after split_scrollback_lines, the table's last integer, and before the
  // popup list.
  EXPECT_LT(text.find("<split_scrollback_lines>"), text.find("<meter_enable>")) << "after the table's keys";
  EXPECT_LT(text.find("<meter_rows>"), text.find("<popup_window_list>"));

  // A separate character_config gets the registry's key list first so the loader reads both
  // registered elements from the saved file.
  character_config loaded;
  loaded.load_defaults(nullptr, nullptr);
  loaded.extra_keys = registry.current().extra_keys;
  ASSERT_EQ(load_config_file(system.config_directory(), "Aldric", loaded), 1);
  EXPECT_EQ(loaded.get_extra("meter_enable"), 1);
  EXPECT_EQ(loaded.get_extra("meter_rows"), 7);

  // Resetting puts both keys back at their registered defaults, 0 and 4.
  registry.reset_character_config();
  EXPECT_EQ(registry.get_extra("meter_enable"), 0);
  EXPECT_EQ(registry.get_extra("meter_rows"), 4);
}

// meter_rows comes first in the file; order does not matter on load, and only the 40, outside
// 2..9, falls back to 4 while the in-range 1 is kept.
TEST_F(ConfigKeyRegistry, AHandEditedValueOutsideTheRangeLoadsAsTheDefault) {
  write_all(config_path("char_configs/Mira.cfg"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<single_config>\n  <name>Mira</name>\n"
            "  <meter_rows>40</meter_rows>\n  <meter_enable>1</meter_enable>\n</single_config>\n");
  TConfig registry{system};
  ASSERT_TRUE(registry.register_key({"meter_enable", 0, 0, 1}));
  ASSERT_TRUE(registry.register_key({"meter_rows", 4, 2, 9}));
  registry.switch_character_config("Mira");
  EXPECT_EQ(registry.get_extra("meter_rows"), 4);
  EXPECT_EQ(registry.get_extra("meter_enable"), 1);
}

// The boot reads the character's file before the main window makes its parts; a key registered
// then still gets the saved value, and a configuration without file keeps the default.
TEST_F(ConfigKeyRegistry, AKeyRegisteredAfterTheLoadIsReadFromTheFile) {
  {
    // This registry writes meter_enable=1 to Aldric's file and is gone at the end of the block, so
    // only the file carries the value on.
    TConfig registry{system};
    ASSERT_TRUE(registry.register_key({"meter_enable", 0, 0, 1}));
    registry.switch_character_config("Aldric");
    registry.set_extra("meter_enable", 1);
    registry.save_character_config_file();
  }
  TConfig registry{system};
  // The file is read while no key is registered, as at start-up.
  registry.setup_default_config("Aldric");
  EXPECT_EQ(registry.current().name, "Aldric");
  EXPECT_EQ(registry.get_extra("meter_enable"), 0) << "not registered yet";
  // Registering now takes the saved 1 from the file already loaded.
  ASSERT_TRUE(registry.register_key({"meter_enable", 0, 0, 1}));
  EXPECT_EQ(registry.get_extra("meter_enable"), 1);
  registry.save_character_config_file();
  EXPECT_NE(read_all(config_path("char_configs/Aldric.cfg")).find("<meter_enable>1</meter_enable>"), std::string::npos);

  // Newcomer has no file, so the switch keeps the values in force instead of going back to
  // defaults.
  registry.switch_character_config("Newcomer");
  EXPECT_EQ(registry.get_extra("meter_enable"), 1) << "a new character starts from the previous one's settings";
}

// A key that moved out of the table into its part keeps the sanity rule and the place in the
// file it had there.
TEST(ConfigKeyRegistryRules, SanityRulesOfRegisteredKeys) {
  struct row {
    extra_config_key key;
    int stored;
    int sane;
  };
  // low_bit keeps bit 0 (3 to 1, 2 to 0); a range without replacement falls back to the default,
  // with replacement 0 to 0; replace_below sends values under low to the default and over high to
  // high (0 to 9, 90 to 89); clamp pins -2 to 0; none leaves -77.
  const row rows[] = {
      {{.element = "a", .default_value = 1, .sanity = config_sanity::low_bit}, 3, 1},
      {{.element = "a", .default_value = 1, .sanity = config_sanity::low_bit}, 2, 0},
      {{.element = "b", .default_value = 1, .low = 0, .high = 2}, 3, 1},
      {{.element = "b", .default_value = 1, .low = 0, .high = 2, .replacement = 0}, 3, 0},
      {{.element = "b", .default_value = 1, .low = 0, .high = 2, .replacement = 0}, 2, 2},
      {{.element = "c", .default_value = 9, .low = 1, .high = 89, .sanity = config_sanity::replace_below}, 0, 9},
      {{.element = "c", .default_value = 9, .low = 1, .high = 89, .sanity = config_sanity::replace_below}, 90, 89},
      {{.element = "d", .default_value = 5, .low = 0, .high = 10, .sanity = config_sanity::clamp}, -2, 0},
      {{.element = "e", .default_value = 5, .sanity = config_sanity::none}, -77, -77},
  };
  for (const row& r : rows) EXPECT_EQ(r.key.sane(r.stored), r.sane) << r.key.element << " " << r.stored;
}

// Positions the table already uses and positions another key took are refused; a key asking for no
// position is accepted.
TEST(ConfigKeyRegistryRules, AFilePositionIsHeldOnce) {
  config_key_registry keys;
  EXPECT_FALSE(keys.add({.element = "meter_enable", .file_position = 2})) << "keypad_walking's place";
  EXPECT_TRUE(keys.add({.element = "meter_enable", .file_position = 1000}));
  EXPECT_FALSE(keys.add({.element = "meter_rows", .file_position = 1000}));
  EXPECT_TRUE(keys.add({.element = "meter_rows"}));
}

// A claimed status report place must not be negative, must lie below status_report_digits and must
// be free of the table's digits and other keys' claims.
TEST(ConfigKeyRegistryRules, AStatusReportPlaceIsHeldOnceAndInsideTheReport) {
  config_key_registry keys;
  EXPECT_FALSE(keys.add({.element = "meter_enable", .status_report_place = 12})) << "the layout's digit";
  EXPECT_FALSE(keys.add({.element = "meter_enable", .status_report_place = status_report_digits}));
  EXPECT_FALSE(keys.add({.element = "meter_enable", .status_report_place = -1}));
  EXPECT_TRUE(keys.add({.element = "meter_enable", .status_report_place = 2}));
  EXPECT_FALSE(keys.add({.element = "meter_rows", .status_report_place = 2}));
}

namespace {

// Records each callback in arrival order, a change as element=value read back from the
// configuration, so the whole sequence is compared at once.
struct recording_observer : character_config_observer {
  void registered_key_changed(std::string_view element, const character_config& config) override {
    notes.push_back(std::string(element) + "=" + std::to_string(config.value_of(element)));
  }
  void layout_requested() override { notes.push_back("layout"); }
  void status_report_requested() override { notes.push_back("status"); }
  std::vector<std::string> notes;
};

}  // namespace

TEST_F(ConfigKeyRegistry, SettingByElementDoesWhatTheKeyAsks) {
  TConfig registry{system};
  recording_observer windows;
  registry.set_observer(&windows);
  // meter_enable keeps bit 0, notifies only on a real change and asks for a layout; meter_rows has
  // no change check and asks for a status report.
  ASSERT_TRUE(registry.register_key({.element = "meter_enable",
                                     .default_value = 1,
                                     .sanity = config_sanity::low_bit,
                                     .effects = effect_if_changed | effect_layout}));
  ASSERT_TRUE(registry.register_key({.element = "meter_rows", .default_value = 4, .low = 2, .high = 9,
                                     .effects = effect_status_report}));
  // 1 is already the default, so effect_if_changed suppresses both callbacks.
  registry.set("meter_enable", 1);
  EXPECT_TRUE(windows.notes.empty()) << "unchanged: nothing happens";
  // 2 passes low_bit as 0, a change: meter_enable=0 then layout; meter_rows lacks
  // effect_if_changed, so 4 and 40 (out of 2..9, back to 4) each notify and ask for status.
  registry.set("meter_enable", 2);
  registry.set("meter_rows", 4);
  registry.set("meter_rows", 40);
  registry.set("nobody_registered_this", 1);
  EXPECT_EQ(windows.notes, (std::vector<std::string>{"meter_enable=0", "layout", "meter_rows=4", "status",
                                                     "meter_rows=4", "status"}));
  EXPECT_EQ(registry.get("meter_enable"), 0);
  EXPECT_EQ(registry.get("local_echo"), 1) << "the table's keys answer by element too";
  registry.set("local_echo", 0);
  EXPECT_EQ(registry.get_local_echo(), 0);
  // The registry holds the observer's address, so it is cleared before the local object dies.
  registry.set_observer(nullptr);
}
