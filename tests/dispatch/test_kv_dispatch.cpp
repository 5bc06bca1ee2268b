// Key/value events: the login sequence, exits, game events, identity and the map notices.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "tests/dispatch/recording_widgets.h"

namespace {

// One row of the key/value table: the key and value handed to process_rx_kv_pair (either may be
// null), a numeric argument, and the journal and log that must result.
struct kv_route {
  const char* label;
  const char* key;
  const char* value;
  // Numeric argument sent with the value: the exit mask for "dirs" and the direction for
  // "walkfail".
  int number;
  journal_t expected;
  std::string warning;  // the whole debug log at level 2; empty when nothing is logged
};

// Test names come from the table; this keeps CTest listings from dumping the raw bytes.
void PrintTo(const kv_route& c, std::ostream* os) { *os << c.label; }

class kv_routes : public dispatch_fixture, public ::testing::WithParamInterface<kv_route> {};

// Compares the exact journal without clearing it first, so constructing the fixture must leave
// both the journal and the log empty.
TEST_P(kv_routes, reach_their_widget) {
  const kv_route& c = GetParam();
  router.process_rx_kv_pair(c.key, c.value, c.number);
  EXPECT_EQ(journal, c.expected);
  EXPECT_EQ(log.text(), c.warning);
}

// The rows show that mask 0x101 reaches both widgets as 257, that an empty value counts as no
// value so 4 is the mask, that ON and off match in any case while event names match exactly, and
// that a null key is logged as ''.
INSTANTIATE_TEST_SUITE_P(
    keys, kv_routes,
    ::testing::Values(
        kv_route{"exits_lit_by_mask", "dirs", nullptr, 0x101,
                 {"direction.enable_all", "direction.set_exits(257)", "map.set_exits(257)"}, ""},
        kv_route{"empty_value_is_no_value", "dirs", "", 4,
                 {"direction.enable_all", "direction.set_exits(4)", "map.set_exits(4)"}, ""},
        kv_route{"dirs_on", "dirs", "ON", 0, {"direction.enable_all"}, ""},
        kv_route{"dirs_off", "dirs", "off", 0, {"direction.disable_all"}, ""},
        kv_route{"dirs_bad", "dirs", "sideways", 0, {},
                 "Warning in krel_mw::process_tagged_data(), bad dirs string 'sideways'.\n"},
        kv_route{"area_name", "areaname", "The Old Mill", 0, {"map.set_area_name(The Old Mill)"}, ""},
        kv_route{"wall_bump", "walkfail", nullptr, 3, {"map.wall_bump(3)"}, ""},
        kv_route{"combat", "combat", nullptr, 0, {"map.set_combat(1)"}, ""},
        kv_route{"combat_over_clears_the_enemy", "ncombat", nullptr, 0,
                 {"map.set_combat(0)", "vitals.set_enemy(,-1)"}, ""},
        kv_route{"hint_buttons_cleared", "bclear", nullptr, 0, {"hint.reset_all"}, ""},
        kv_route{"new_character", "event", "newcreate", 0, {"window.set_play_state(1)"}, ""},
        kv_route{"logging_off", "event", "logoff", 0, {"window.set_play_state(3)"}, ""},
        kv_route{"events_match_exactly", "event", "Logoff", 0, {},
                 "Warning in krel_mw::process_tagged_data(), got unhandled event 'Logoff'.\n"},
        kv_route{"event_without_value", "event", nullptr, 0, {},
                 "Warning in krel_mw::process_tagged_data(), got unhandled event ''.\n"},
        kv_route{"unknown_key", "weather", "rain", 0, {},
                 "Warning in krel_mw::process_rx_kv_pair(), no handler for key 'weather', value 'rain'.\n"},
        kv_route{"unknown_key_without_value", "Login", nullptr, 0, {},
                 "Warning in krel_mw::process_rx_kv_pair(), no handler for key 'Login', value '(null)'.\n"},
        kv_route{"null_key", nullptr, nullptr, 0, {},
                 "Warning in krel_mw::process_rx_kv_pair(), no handler for key '', value '(null)'.\n"}),
    [](const ::testing::TestParamInfo<kv_route>& info) { return std::string(info.param.label); });

// With the enemy bar and experience turned off, ending combat also sends set_parts(0,0,1); the
// vitals figure stays 1 because hpbar_enable is left as it was.
TEST_F(dispatch_fixture, combat_over_turns_the_enemy_part_off_when_the_enemy_bar_is_off) {
  config.set("enemy_hpbar_enable", 0);
  config.set("exp_display", 0);
  journal.clear();
  router.process_rx_kv_pair("ncombat", nullptr, 0);
  EXPECT_EQ(journal, (journal_t{"map.set_combat(0)", "vitals.set_enemy(,-1)", "vitals.set_parts(0,0,1)"}));
}

TEST_F(dispatch_fixture, colorflash_goes_to_the_output_target_only_when_enabled) {
  popups.display = &popup_display;
  // An append tag naming "inventory" makes that popup the output target, so the flash goes to
  // "popup" and not to "main".
  router.process_tagged_data("append", "inventory", 9);
  router.process_rx_kv_pair("event", "ColorFlash ff0000 00ff00 40", 0);
  EXPECT_EQ(journal, journal_t{"popup.parse_colorflash(ff0000 00ff00 40)"});
  journal.clear();
  // Once colorflash is disabled, the event is dropped silently, with no journal entry and no
  // warning.
  config.set_colorflash_enable(0);
  router.process_rx_kv_pair("event", "colorflash ff0000 00ff00 40", 0);
  EXPECT_EQ(journal, journal_t{});
  EXPECT_EQ(log.text(), "");
}

TEST_F(dispatch_fixture, login_takes_the_first_word_as_the_character) {
  config.set("sky_bar", 0);
  config.set_cmd_pushthrough(1);
  config.set("exp_display", 0);
  journal.clear();
  // Only the first word, "Bob", becomes the character name, the session name and the title; the
  // expected journal fixes the order from set_title to request_layout.
  router.process_rx_kv_pair("login", "Bob the Brave", 0);
  EXPECT_EQ(journal, (journal_t{"window.set_title(Brindlemark - Player Bob)", "window.set_play_state(2)",
                                "input.select_history(logged_in)", "input.set_pushthrough(1)",
                                "fkey.set_buttons_enabled(1)", "vitals.show(1)", "vitals.set_parts(1,0,1)",
                                "input.show_input", "window.request_layout"}));
  EXPECT_EQ(config.current().name, "Bob");
  EXPECT_STREQ(config.system().get_session_name(), "Bob");
  // The new character's configuration starts as a copy of the one in use before.
  EXPECT_EQ(config.get("sky_bar"), 0);
}

TEST_F(dispatch_fixture, login_without_a_name_keeps_title_and_configuration) {
  config.set("hpbar_enable", 0);
  config.set("exp_display", 0);
  config.set("enemy_hpbar_enable", 0);
  journal.clear();
  router.process_rx_kv_pair("login", nullptr, 0);
  EXPECT_EQ(window.title, "");
  // Even without a name the play state still becomes 2, and with all three bars off the vitals
  // display is hidden with set_parts(0,0,0).
  EXPECT_EQ(window.state, 2);
  EXPECT_EQ(config.current().name, "");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "vitals.show(0)"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "vitals.set_parts(0,0,0)"), journal.end());
}

// The identifier value is stored as is in the system configuration.
TEST_F(dispatch_fixture, uuid_becomes_the_client_identity) {
  router.process_rx_kv_pair("uuid", "0123456789abcdef", 0);
  EXPECT_STREQ(config.system().get_uuid(), "0123456789abcdef");
}

// The value of a "config" pair runs as a configuration command, just as through
// config_cmd_process.
TEST_F(dispatch_fixture, config_key_carries_configuration_commands) {
  router.process_rx_kv_pair("config", "hint_buttons flash", 0);
  EXPECT_EQ(journal, journal_t{"hint.flash_all"});
}

}  // namespace
